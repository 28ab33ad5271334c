/*
 * Writes a short text header and then the rows, each converted to packed RGB in one reused buffer,
 * so memory use stays at a single row whatever the height.
 */
#include "PPMTranslator.h"

#include <cstdio>
#include <memory>
#include <new>

#include "BitmapSource.h"
#include "StreamWriter.h"

namespace {

constexpr const char* kExtensions[] = {"ppm", nullptr};

} // namespace

PPMTranslator::PPMTranslator()
	: ImageTranslator("PPM images", "Writes binary portable pixmaps.", 100,
		  {B_PPM_FORMAT, "image/x-portable-pixmap", "PPM image", 0.4f, 0.6f, kExtensions})
{
}

status_t PPMTranslator::Encode(const BitmapSource& bitmap, StreamWriter& out)
{
	char header[64];
	int length = snprintf(header, sizeof(header), "P6\n%d %d\n255\n", int(bitmap.Width()),
		int(bitmap.Height()));
	// The length leaves out the terminating NUL, as the pixels must directly follow the last
	// newline; 640 by 480 gives 15 bytes.
	out.Write(header, size_t(length));

	const size_t rowBytes = size_t(bitmap.Width()) * 3;
	std::unique_ptr<uint8[]> row(new (std::nothrow) uint8[rowBytes]);
	if (!row)
		return B_NO_MEMORY;
	for (int32 y = 0; y < bitmap.Height() && out.Status() == B_OK; y++) {
		bitmap.RowToRGB(y, row.get());
		out.Write(row.get(), rowBytes);
	}
	return out.Status();
}
