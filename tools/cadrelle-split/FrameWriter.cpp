#include "FrameWriter.h"

#include <cerrno>
#include <memory>
#include <new>

#include <Bitmap.h>

status_t write_frame_raw(const BBitmap* bitmap, FILE* stream)
{
	const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
	size_t row = size_t(bitmap->PixelWidth()) * 4;
	for (int32 y = 0; y < bitmap->PixelHeight(); y++) {
		if (fwrite(bits + size_t(y) * size_t(bitmap->BytesPerRow()), 1, row, stream) != row)
			return errno ? -errno : B_IO_ERROR;
	}
	return B_OK;
}

status_t write_frame_image(const BBitmap* bitmap, const char* path)
{
	FILE* file = fopen(path, "wb");
	if (!file)
		return -errno;
	int32 width = bitmap->PixelWidth();
	int32 height = bitmap->PixelHeight();
	std::unique_ptr<uint8[]> line(new (std::nothrow) uint8[size_t(width) * 3]);
	bool ok = line && fprintf(file, "P6\n%d %d\n255\n", int(width), int(height)) > 0;
	const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
	for (int32 y = 0; ok && y < height; y++) {
		const uint8* pixel = bits + size_t(y) * size_t(bitmap->BytesPerRow());
		for (int32 x = 0; x < width; x++, pixel += 4) {
			line[size_t(x) * 3] = pixel[2];
			line[size_t(x) * 3 + 1] = pixel[1];
			line[size_t(x) * 3 + 2] = pixel[0];
		}
		ok = fwrite(line.get(), 3, size_t(width), file) == size_t(width);
	}
	status_t status = ok ? B_OK : (errno ? -errno : B_IO_ERROR);
	if (!line)
		status = B_NO_MEMORY;
	if (fclose(file) != 0 && status == B_OK)
		status = errno ? -errno : B_IO_ERROR;
	return status;
}

const char* frame_image_suffix()
{
	return ".ppm";
}
