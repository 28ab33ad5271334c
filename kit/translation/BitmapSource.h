#pragma once
// The picture a translator encodes, taken from its source stream. A bitmap
// stream lends its bitmap in place; any other stream is read as the kit's
// bitmap format into a bitmap of our own.

#include <memory>

#include "DataIO.h"
#include "GraphicsDefs.h"

class BBitmap;

class BitmapSource {
public:
	BitmapSource();
	~BitmapSource();

	// B_NO_TRANSLATOR when the stream is not a bitmap, B_ILLEGAL_DATA when
	// it is one that is cut short or inconsistent.
	status_t SetTo(BPositionIO* source);

	int32 Width() const { return fWidth; }
	int32 Height() const { return fHeight; }
	color_space ColorSpace() const { return fSpace; }
	// Rows as they lie in memory.
	const uint8* Row(int32 y) const { return fBits + size_t(y) * size_t(fBytesPerRow); }
	int32 BytesPerRow() const { return fBytesPerRow; }
	// True when rows are blue, green, red and a fourth byte (B_RGB32 and
	// B_RGBA32), the layout several libraries take as it is.
	bool IsBGRX() const { return fSpace == B_RGB32 || fSpace == B_RGBA32; }

	// One row as 24-bit colour, three bytes a pixel in red, green, blue order
	// (or blue, green, red); alpha and padding are dropped.
	void RowToRGB(int32 y, uint8* out) const;
	void RowToBGR(int32 y, uint8* out) const;

private:
	std::unique_ptr<BBitmap> fOwned;
	const uint8* fBits = nullptr;
	int32 fWidth = 0;
	int32 fHeight = 0;
	int32 fBytesPerRow = 0;
	color_space fSpace = B_NO_COLOR_SPACE;
};
