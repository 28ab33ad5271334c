#include "FrameWriter.h"

#include <cerrno>

#include <Bitmap.h>

#include "FileDigest.h"

status_t write_frame_raw(const BBitmap* bitmap, FILE* stream)
{
	const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
	size_t row = size_t(bitmap->PixelWidth()) * 4;
	// Rows without padding go out in one write: a frame row by row is a
	// thousand copies through the stream's buffer.
	if (size_t(bitmap->BytesPerRow()) == row) {
		size_t size = row * size_t(bitmap->PixelHeight());
		if (fwrite(bits, 1, size, stream) != size)
			return errno ? -errno : B_IO_ERROR;
		return B_OK;
	}
	for (int32 y = 0; y < bitmap->PixelHeight(); y++) {
		if (fwrite(bits + size_t(y) * size_t(bitmap->BytesPerRow()), 1, row, stream) != row)
			return errno ? -errno : B_IO_ERROR;
	}
	return B_OK;
}

int64 raw_frame_size(const BBitmap* bitmap)
{
	return int64(bitmap->PixelWidth()) * 4 * bitmap->PixelHeight();
}

std::string sha256_of_raw(const BBitmap* bitmap)
{
	Sha256 digest;
	const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
	size_t row = size_t(bitmap->PixelWidth()) * 4;
	for (int32 y = 0; y < bitmap->PixelHeight(); y++)
		digest.Update(bits + size_t(y) * size_t(bitmap->BytesPerRow()), row);
	return digest.Hex();
}
