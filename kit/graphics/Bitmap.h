#pragma once
// An image in memory. A bitmap whose size is empty, absurd or that could not
// be allocated is invalid: it has no buffer (Bits() is null) and InitCheck()
// says why. Allocation never throws.

#include "GraphicsDefs.h"
#include "Rect.h"

#define B_ANY_BYTES_PER_ROW (-1)

class BBitmap {
public:
	BBitmap(BRect bounds, color_space space, bool acceptsViews = false,
		bool needsContiguous = false);
	// bytesPerRow may be larger than the row needs (it is then kept as
	// given); B_ANY_BYTES_PER_ROW picks the natural row length.
	BBitmap(BRect bounds, uint32 flags, color_space space,
		int32 bytesPerRow = B_ANY_BYTES_PER_ROW);
	virtual ~BBitmap();

	BBitmap(const BBitmap&) = delete;
	BBitmap& operator=(const BBitmap&) = delete;

	status_t InitCheck() const { return fInitStatus; }
	bool IsValid() const { return fInitStatus == B_OK; }

	// The bitmap's rectangle: left and top 0, right width - 1, bottom height - 1.
	BRect Bounds() const { return fBounds; }
	int32 BytesPerRow() const { return fBytesPerRow; }
	color_space ColorSpace() const { return fSpace; }
	void* Bits() const { return fBits; }
	int32 BitsLength() const { return fBitsLength; }
	// Whole pixels, the rectangle's width + 1 and height + 1.
	int32 PixelWidth() const { return fWidth; }
	int32 PixelHeight() const { return fHeight; }

private:
	void Allocate(BRect bounds, color_space space, int32 bytesPerRow);

	BRect fBounds;
	color_space fSpace;
	int32 fWidth = 0;
	int32 fHeight = 0;
	int32 fBytesPerRow = 0;
	int32 fBitsLength = 0;
	uint8* fBits = nullptr;
	status_t fInitStatus = B_NO_INIT;
};
