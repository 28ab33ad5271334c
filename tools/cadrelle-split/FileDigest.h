#pragma once
// SHA-256 of bytes, by libavutil's implementation, as lowercase hex: what
// sha256sum prints for the same bytes.

#include <string>

#include <SupportDefs.h>

struct AVSHA;

class Sha256 {
public:
	Sha256();
	~Sha256();

	Sha256(const Sha256&) = delete;
	Sha256& operator=(const Sha256&) = delete;

	// B_NO_MEMORY when the library could not give a context: nothing is
	// hashed then, and Hex gives no digest.
	bool InitCheck() const { return fContext != nullptr; }
	void Update(const void* data, size_t size);
	// The digest of everything given since the start, which starts again;
	// empty without a context.
	std::string Hex();

private:
	void Restart();

	AVSHA* fContext;
};

// The SHA-256 of bytes as a manifest records it; empty when no digest could
// be made.
std::string sha256_of(const void* bytes, size_t size);
