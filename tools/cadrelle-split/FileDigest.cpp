/*
 * Keeps one libavutil hash context that is fed in pieces and made ready again each time its digest
 * is read. When no context can be had the pointer stays null, updates do nothing and the hex is
 * empty. Hashing a file uses a local digest and sets the results only after the whole file was
 * read.
 */
#include "FileDigest.h"

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/sha.h>
}

#include <cerrno>
#include <cstdio>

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
	// A buffer of 2.5 GiB goes in as 1, 1 and 0.5 GiB.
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
		// The high half comes first: 0xa3 gives "a3".
		hex += kHex[byte >> 4];
		hex += kHex[byte & 15];
	}
	Restart();
	return hex;
}

status_t Sha256::OfFile(const std::string& path, std::string* hex, int64* size)
{
	Sha256 digest;
	if (!digest.InitCheck())
		return B_NO_MEMORY;
	FILE* file = fopen(path.c_str(), "rb");
	if (!file)
		return -errno;
	// On the stack: a digest that needs no memory beyond its context
	// cannot fail half way for want of it.
	char buffer[1 << 16];
	int64 total = 0;
	for (;;) {
		size_t got = fread(buffer, 1, sizeof buffer, file);
		digest.Update(buffer, got);
		total += int64(got);
		// A short read means the end or an error, which ferror tells apart below.
		if (got < sizeof buffer)
			break;
	}
	status_t status = ferror(file) ? B_IO_ERROR : B_OK;
	fclose(file);
	if (status != B_OK)
		return status;
	*hex = digest.Hex();
	*size = total;
	return B_OK;
}
