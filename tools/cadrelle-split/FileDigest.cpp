/*
 * Keeps one libavutil hash context for the life of the object: Restart readies it, Update feeds it
 * and Hex finishes it. A null context is the single failure state, which Update and Hex test
 * before anything else.
 */
#include "FileDigest.h"

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/sha.h>
}

namespace {
constexpr int kBits = 256;
constexpr size_t kDigestSize = kBits / 8;
}

Sha256::Sha256()
	: fContext(av_sha_alloc())
{
	Restart();
}

Sha256::~Sha256()
{
	av_free(fContext);
}

void Sha256::Restart()
{
	// A failed init is turned into the same null state as a failed allocation, so InitCheck covers
	// both.
	if (fContext && av_sha_init(fContext, kBits) < 0) {
		av_free(fContext);
		fContext = nullptr;
	}
}

void Sha256::Update(const void* data, size_t size)
{
	if (!fContext)
		return;
	const uint8_t* bytes = static_cast<const uint8_t*>(data);
	// The library takes sizes as unsigned int: long buffers in pieces.
	constexpr size_t kPiece = size_t(1) << 30;
	while (size > 0) {
		size_t piece = size < kPiece ? size : kPiece;
		av_sha_update(fContext, bytes, static_cast<unsigned int>(piece));
		bytes += piece;
		size -= piece;
	}
}

std::string Sha256::Hex()
{
	if (!fContext)
		return std::string();
	uint8_t digest[kDigestSize];
	av_sha_final(fContext, digest);
	static const char kHex[] = "0123456789abcdef";
	std::string hex;
	for (uint8_t byte : digest) {
		// High half first: 0xa3 gives "a3", and 0x0f keeps its zero.
		hex += kHex[byte >> 4];
		hex += kHex[byte & 15];
	}
	// A finished context must be initialised again before it takes more data.
	Restart();
	return hex;
}

std::string sha256_of(const void* bytes, size_t size)
{
	Sha256 digest;
	if (!digest.InitCheck())
		return std::string();
	digest.Update(bytes, size);
	return digest.Hex();
}
