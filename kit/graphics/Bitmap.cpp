#include "Bitmap.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

int32 bytes_per_pixel(color_space space)
{
	switch (space) {
		case B_RGB32:
		case B_RGBA32:
		case B_RGB32_BIG:
		case B_RGBA32_BIG:
			return 4;
		case B_RGB24:
		case B_RGB24_BIG:
			return 3;
		case B_GRAY8:
			return 1;
		default:
			return 0;
	}
}

namespace {

// Larger than any picture a movie or screen holds; beyond it a size is a
// mistake (an unsigned value gone negative, say), not a wish.
constexpr int64 kMaxDimension = 1 << 16;
constexpr int64 kMaxBytes = int64(1) << 31;

} // namespace

BBitmap::BBitmap(BRect bounds, color_space space, bool, bool)
	: fSpace(space)
{
	Allocate(bounds, space, B_ANY_BYTES_PER_ROW);
}

BBitmap::BBitmap(BRect bounds, uint32, color_space space, int32 bytesPerRow)
	: fSpace(space)
{
	Allocate(bounds, space, bytesPerRow);
}

BBitmap::~BBitmap()
{
	free(fBits);
}

void BBitmap::Allocate(BRect bounds, color_space space, int32 bytesPerRow)
{
	fBounds = bounds;
	int32 pixelBytes = bytes_per_pixel(space);
	if (pixelBytes == 0) {
		fInitStatus = B_BAD_VALUE;
		return;
	}
	double width = std::floor(double(bounds.right) - double(bounds.left) + 1.0);
	double height = std::floor(double(bounds.bottom) - double(bounds.top) + 1.0);
	if (!(width >= 1 && height >= 1) || width > kMaxDimension || height > kMaxDimension) {
		fInitStatus = B_BAD_VALUE;
		return;
	}
	int64 naturalRow = (int64(width) * pixelBytes + 3) & ~int64(3);
	int64 row = bytesPerRow == B_ANY_BYTES_PER_ROW ? naturalRow : int64(bytesPerRow);
	if (row < int64(width) * pixelBytes) {
		fInitStatus = B_BAD_VALUE;
		return;
	}
	int64 length = row * int64(height);
	if (length >= kMaxBytes) {
		fInitStatus = B_NO_MEMORY;
		return;
	}
	// Cleared, as callers may rely on; for a frame-sized buffer calloc takes
	// fresh zero pages from the system instead of writing every byte once
	// more before the decoder writes it.
	fBits = static_cast<uint8*>(calloc(size_t(length), 1));
	if (!fBits) {
		fInitStatus = B_NO_MEMORY;
		return;
	}
	fWidth = int32(width);
	fHeight = int32(height);
	fBytesPerRow = int32(row);
	fBitsLength = int32(length);
	fInitStatus = B_OK;
}
