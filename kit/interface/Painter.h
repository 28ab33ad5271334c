#pragma once
// Draws into a window's 32-bit picture, exact to the pixel: coordinates name
// pixels (a point with whole coordinates is the centre of one pixel), lines
// are one pixel wide and include both end points, rectangles include both
// edges. Everything is clipped to one rectangle of the picture. Views set
// the origin (where their (0, 0) lies in the window) and the clipping.

#include <vector>

#include "GraphicsDefs.h"
#include "InterfaceDefs.h"
#include "Rect.h"

class FontFace;

struct Ink {
	pattern stipple = B_SOLID_HIGH;
	rgb_color high = {0, 0, 0, 255};
	rgb_color low = {255, 255, 255, 255};
	drawing_mode mode = B_OP_COPY;
};

// A picture scaled and ready to be drawn: B_RGB32 or B_RGBA32 layout, one
// value per pixel.
struct ScaledImage {
	int32 width = 0;
	int32 height = 0;
	bool hasAlpha = false;
	std::vector<uint32> pixels;
};

class Painter {
public:
	Painter(uint32* bits, int32 width, int32 height, int32 stride);

	void SetOrigin(BPoint origin) { fOrigin = origin; }
	BPoint Origin() const { return fOrigin; }
	// In window coordinates; intersected with the picture.
	void SetClip(BRect clip);
	BRect Clip() const;
	// The rectangle touched since the last reset, window coordinates.
	BRect Touched() const;
	void ResetTouched();

	// In view coordinates (the origin is added).
	void FillRect(BRect rect, const Ink& ink);
	void StrokeRect(BRect rect, const Ink& ink);
	void StrokeLine(BPoint from, BPoint to, const Ink& ink);
	void FillEllipse(BRect rect, const Ink& ink);
	// Draws UTF-8 text with its baseline at the point; gives the advance.
	float DrawString(FontFace* face, const char* text, int32 length, BPoint baseline,
		rgb_color color);
	// Draws an image with its left top at the pixel (view coordinates).
	void DrawImage(const ScaledImage& image, BPoint leftTop, drawing_mode mode);

	// Scales the source rectangle (inclusive) of a 32-bit picture to the
	// given size: area averaging where it shrinks, linear where it grows.
	// False when memory ran out.
	static bool Scale(const uint8* bits, int32 bytesPerRow, int32 srcWidth, int32 srcHeight,
		BRect source, bool hasAlpha, int32 width, int32 height, ScaledImage* result);

	static int32 Round(float value);

private:
	void Span(int32 y, int32 x0, int32 x1, const Ink& ink);
	void Plot(int32 x, int32 y, const Ink& ink);
	void Blend(int32 x, int32 y, rgb_color color, uint8 coverage);
	uint32 InkAt(const Ink& ink, int32 x, int32 y, bool* draw) const;
	void Touch(int32 x0, int32 y0, int32 x1, int32 y1);
	template<class Inside> void FillShape(BRect rect, const Ink& ink, Inside inside);

	uint32* fBits;
	int32 fWidth;
	int32 fHeight;
	int32 fStride;
	BPoint fOrigin;
	int32 fClipLeft = 0;
	int32 fClipTop = 0;
	int32 fClipRight = -1;
	int32 fClipBottom = -1;
	int32 fTouchLeft = 0;
	int32 fTouchTop = 0;
	int32 fTouchRight = -1;
	int32 fTouchBottom = -1;
};
