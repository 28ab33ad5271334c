/*
 * Converts the pixels to RGB rows in memory, deflates them in one go and only then opens the file,
 * so bad arguments, a failed allocation or failed compression leave an existing file at the path
 * untouched. The output is the signature, then IHDR, a single IDAT and IEND, each framed by the
 * chunk helper with its length and checksum. A failure after opening returns a negated errno value
 * and leaves the partial file in place.
 */
#include "PngWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <zlib.h>

namespace {

struct FileCloser {
	void operator()(FILE* file) const { fclose(file); }
};

// PNG stores integers high byte first on any machine: 0x01020304 goes out as 01 02 03 04.
void put32(std::vector<uint8>& out, uint32 value)
{
	out.push_back(uint8(value >> 24));
	out.push_back(uint8(value >> 16));
	out.push_back(uint8(value >> 8));
	out.push_back(uint8(value));
}

bool write_chunk(FILE* file, const char* type, const uint8* data, size_t length)
{
	std::vector<uint8> head;
	put32(head, uint32(length));
	head.insert(head.end(), type, type + 4);
	// The checksum covers the type and the data but not the length, so an empty chunk's comes from
	// its four letters alone.
	uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
	if (length)
		crc = crc32(crc, data, uInt(length));
	std::vector<uint8> tail;
	put32(tail, uint32(crc));
	return fwrite(head.data(), 1, head.size(), file) == head.size()
		&& (length == 0 || fwrite(data, 1, length, file) == length)
		&& fwrite(tail.data(), 1, tail.size(), file) == tail.size();
}

} // namespace

status_t write_png(const char* path, const uint32* pixels, int32 width, int32 height,
	int32 stride)
{
	if (!path || !pixels || width <= 0 || height <= 0 || stride < width)
		return B_BAD_VALUE;

	// Filter type 0 per row, then R, G, B.
	size_t rowBytes = size_t(width) * 3 + 1;
	std::vector<uint8> raw;
	std::vector<uint8> packed;
	try {
		// A 2 x 3 image takes 7 bytes a row, 21 in all.
		raw.resize(rowBytes * size_t(height));
		packed.resize(compressBound(uLong(raw.size())));
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	for (int32 y = 0; y < height; y++) {
		uint8* row = &raw[size_t(y) * rowBytes];
		row[0] = 0;
		const uint32* source = pixels + size_t(y) * size_t(stride);
		for (int32 x = 0; x < width; x++) {
			uint32 p = source[x];
			row[1 + x * 3] = uint8(p >> 16);
			row[2 + x * 3] = uint8(p >> 8);
			row[3 + x * 3] = uint8(p);
		}
	}
	// Goes in as the buffer's capacity and comes back as the compressed size, which is how much
	// IDAT writes.
	uLongf packedLength = uLongf(packed.size());
	if (compress2(packed.data(), &packedLength, raw.data(), uLong(raw.size()), 6) != Z_OK)
		return B_NO_MEMORY;

	std::unique_ptr<FILE, FileCloser> file(fopen(path, "wb"));
	if (!file)
		return -errno;
	static const uint8 signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
	std::vector<uint8> header;
	put32(header, uint32(width));
	put32(header, uint32(height));
	header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace
	bool ok = fwrite(signature, 1, 8, file.get()) == 8
		&& write_chunk(file.get(), "IHDR", header.data(), header.size())
		&& write_chunk(file.get(), "IDAT", packed.data(), packedLength)
		&& write_chunk(file.get(), "IEND", nullptr, 0);
	int writeError = ok ? 0 : (errno ? errno : EIO);
	// Released first so that the deleter can't close it a second time. Closing flushes buffered
	// bytes, so a full disk may show only here.
	FILE* raw_file = file.release();
	if (fclose(raw_file) != 0 && ok) {
		ok = false;
		writeError = errno ? errno : EIO;
	}
	return ok ? B_OK : -writeError;
}
