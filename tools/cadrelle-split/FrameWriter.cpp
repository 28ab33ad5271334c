#include "FrameWriter.h"

#include <cerrno>

#include <Bitmap.h>

#include "FileDigest.h"

namespace {

// Why a write just cleared of errno came out short: the stream need not
// say, and an errno it left alone is some earlier call's.
status_t write_error()
{
	return errno ? -errno : B_IO_ERROR;
}

} // namespace

status_t write_frame_raw(const BBitmap* bitmap, FILE* stream)
{
	const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
	size_t row = size_t(bitmap->PixelWidth()) * 4;
	// Rows without padding go out in one write: a frame row by row is a
	// thousand copies through the stream's buffer.
	if (size_t(bitmap->BytesPerRow()) == row) {
		size_t size = row * size_t(bitmap->PixelHeight());
		errno = 0;
		if (fwrite(bits, 1, size, stream) != size)
			return write_error();
		return B_OK;
	}
	for (int32 y = 0; y < bitmap->PixelHeight(); y++) {
		errno = 0;
		if (fwrite(bits + size_t(y) * size_t(bitmap->BytesPerRow()), 1, row, stream) != row)
			return write_error();
	}
	return B_OK;
}

int64 raw_frame_size(const BBitmap* bitmap)
{
	return int64(bitmap->PixelWidth()) * 4 * bitmap->PixelHeight();
}

status_t sha256_of_raw(const BBitmap* bitmap, std::string* hex)
{
	Sha256 digest;
	if (!digest.InitCheck())
		return B_NO_MEMORY;
	const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
	size_t row = size_t(bitmap->PixelWidth()) * 4;
	for (int32 y = 0; y < bitmap->PixelHeight(); y++)
		digest.Update(bits + size_t(y) * size_t(bitmap->BytesPerRow()), row);
	*hex = digest.Hex();
	return B_OK;
}
