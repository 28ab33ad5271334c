/*
 * Collects the whole picture in one buffer, has qoi_encode build the complete file in memory and
 * passes that to the writer in a single call, so raw and encoded pixels are held at the same time.
 */
#include "QOITranslator.h"

#include <cstdlib>
#include <memory>
#include <new>

#include "BitmapSource.h"
#include "StreamWriter.h"
#include "qoi.h"

namespace {

constexpr const char* kExtensions[] = {"qoi", nullptr};
// The reference encoder refuses pictures of this many pixels or more.
constexpr int64 kMaxPixels = 400000000;

// qoi_encode allocates its result with malloc, so free must release it.
struct FreeDeleter {
	void operator()(void* p) const { free(p); }
};

} // namespace

QOITranslator::QOITranslator()
	: ImageTranslator("QOI images", "Writes QOI images with the reference encoder.", 100,
		  {B_QOI_FORMAT, "image/qoi", "QOI image", 0.5f, 0.6f, kExtensions})
{
}

status_t QOITranslator::Encode(const BitmapSource& bitmap, StreamWriter& out)
{
	// The encoder wants the whole picture as packed RGB.
	const size_t rowBytes = size_t(bitmap.Width()) * 3;
	std::unique_ptr<uint8[]> pixels(new (std::nothrow) uint8[rowBytes * size_t(bitmap.Height())]);
	if (!pixels)
		return B_NO_MEMORY;
	for (int32 y = 0; y < bitmap.Height(); y++)
		bitmap.RowToRGB(y, pixels.get() + size_t(y) * rowBytes);

	qoi_desc desc = {};
	desc.width = unsigned(bitmap.Width());
	desc.height = unsigned(bitmap.Height());
	desc.channels = 3;
	desc.colorspace = QOI_SRGB;
	int length = 0;
	std::unique_ptr<void, FreeDeleter> encoded(qoi_encode(pixels.get(), &desc, &length));
	// Null comes without a reason, so the pixel count picks one: 20000 by 20000 reaches the limit
	// and is unsupported, anything smaller counts as out of memory.
	if (!encoded)
		return bitmap.Width() * int64(bitmap.Height()) >= kMaxPixels ? B_NOT_SUPPORTED
			: B_NO_MEMORY;
	out.Write(encoded.get(), size_t(length));
	return out.Status();
}
