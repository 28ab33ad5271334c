/*
 * Draws shapes, text and images in software into a 32-bit pixel buffer. Shapes are moved by the
 * origin, rounded to pixels and cut into horizontal runs that end in Span, which clips them and
 * applies the ink's mode and pattern; text goes pixel by pixel through Blend, and DrawImage writes
 * its rows itself. The clip is kept inside the bitmap, and that bound keeps writes within the
 * buffer. Span, DrawString and DrawImage grow the touched rectangle, which covers what may have
 * changed since ResetTouched. Scale stands apart: it prepares a ScaledImage that DrawImage can
 * then copy.
 */
#include "Painter.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "FontFace.h"

namespace {

inline uint32 pack(rgb_color c)
{
	return 0xff000000u | (uint32(c.red) << 16) | (uint32(c.green) << 8) | uint32(c.blue);
}

inline uint32 mix(uint32 under, uint32 over, uint32 alpha)
{
	if (alpha >= 255)
		return over | 0xff000000u;
	if (alpha == 0)
		return under;
	// Adding 127 rounds to nearest: 200 over 100 at alpha 128 gives (25600 + 12700 + 127) / 255 =
	// 150.
	uint32 inv = 255 - alpha;
	uint32 r = (((over >> 16) & 0xff) * alpha + ((under >> 16) & 0xff) * inv + 127) / 255;
	uint32 g = (((over >> 8) & 0xff) * alpha + ((under >> 8) & 0xff) * inv + 127) / 255;
	uint32 b = ((over & 0xff) * alpha + (under & 0xff) * inv + 127) / 255;
	return 0xff000000u | (r << 16) | (g << 8) | b;
}

bool is_solid(const pattern& p, uint8 value)
{
	for (uint8 row : p.data) {
		if (row != value)
			return false;
	}
	return true;
}

// Weights of a 1-D resampling: for each output position, the first input
// index and the weights (summing to 1 << 14) of consecutive inputs.
struct Taps {
	std::vector<int32> first;
	std::vector<int32> count;
	std::vector<int32> weights;
	std::vector<int32> offset;
};

constexpr int32 kOne = 1 << 14;

bool make_taps(int32 inCount, float inStart, float inLength, int32 outCount, Taps* taps)
{
	try {
		taps->first.resize(size_t(outCount));
		taps->count.resize(size_t(outCount));
		taps->offset.resize(size_t(outCount));
		taps->weights.clear();
		double scale = double(inLength) / double(outCount);
		for (int32 o = 0; o < outCount; o++) {
			std::vector<double> w;
			int32 first;
			// Four inputs to two outputs: scale is 2, output 1 covers [2, 4), and inputs 2 and 3
			// end up with 8192 each.
			if (scale > 1.0) {
				// Shrinking: each output pixel averages the input area it covers.
				double a = inStart + o * scale;
				double b = a + scale;
				first = int32(std::floor(a));
				int32 last = int32(std::ceil(b)) - 1;
				for (int32 i = first; i <= last; i++) {
					double lo = std::max(a, double(i));
					double hi = std::min(b, double(i + 1));
					w.push_back(std::max(0.0, hi - lo));
				}
			} else {
				// Growing: linear between the two nearest input pixel centres.
				double centre = inStart + (o + 0.5) * scale - 0.5;
				// Two inputs to four outputs: output 1 has its centre at 0.25, so inputs 0 and 1
				// weigh 0.75 and 0.25. At scale 1 with a whole inStart, t is 0 and pixels pass
				// unchanged.
				first = int32(std::floor(centre));
				double t = centre - first;
				w.push_back(1.0 - t);
				w.push_back(t);
			}
			// Clamp to the input, folding weights of outside pixels onto the edge.
			std::vector<double> clamped;
			int32 lo = std::clamp(first, 0, inCount - 1);
			int32 hi = std::clamp(first + int32(w.size()) - 1, 0, inCount - 1);
			clamped.assign(size_t(hi - lo + 1), 0.0);
			for (size_t k = 0; k < w.size(); k++) {
				// Output 0 of the growing example has its centre at -0.25 and uses inputs -1 and
				// 0; both weights land on input 0, so nothing is lost at the edge.
				int32 i = std::clamp(first + int32(k), 0, inCount - 1);
				clamped[size_t(i - lo)] += w[k];
			}
			double sum = 0;
			for (double v : clamped)
				sum += v;
			if (sum <= 0) {
				clamped.assign(1, 1.0);
				sum = 1;
				hi = lo;
			}
			taps->first[size_t(o)] = lo;
			taps->count[size_t(o)] = hi - lo + 1;
			taps->offset[size_t(o)] = int32(taps->weights.size());
			int32 given = 0;
			for (size_t k = 0; k < clamped.size(); k++) {
				int32 value = int32(std::lround(clamped[k] / sum * kOne));
				// The last weight takes the rounding remainder, so each set sums to exactly kOne
				// and a flat colour keeps its value.
				if (k + 1 == clamped.size())
					value = kOne - given;
				given += value;
				taps->weights.push_back(value);
			}
		}
	} catch (const std::bad_alloc&) {
		return false;
	}
	return true;
}

} // namespace

Painter::Painter(uint32* bits, int32 width, int32 height, int32 stride)
	: fBits(bits), fWidth(width), fHeight(height), fStride(stride)
{
	// The clip starts as the whole bitmap. Its edges are inclusive, and fStride counts pixels, not
	// bytes.
	fClipRight = width - 1;
	fClipBottom = height - 1;
}

int32 Painter::Round(float value)
{
	// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2, so pixel positions shift
	// evenly across the origin.
	return int32(std::floor(value + 0.5f));
}

void Painter::SetClip(BRect clip)
{
	// An invalid rectangle becomes an empty clip, with right and bottom below left and top, so
	// Span drops everything.
	if (!clip.IsValid()) {
		fClipLeft = 0;
		fClipRight = -1;
		fClipTop = 0;
		fClipBottom = -1;
		return;
	}
	// Only whole pixels inside count: 2.3 to 7.8 becomes 3 to 7. Clamping to the bitmap here is
	// what lets Span index the buffer without further checks.
	fClipLeft = std::max(0, int32(std::ceil(clip.left)));
	fClipTop = std::max(0, int32(std::ceil(clip.top)));
	fClipRight = std::min(fWidth - 1, int32(std::floor(clip.right)));
	fClipBottom = std::min(fHeight - 1, int32(std::floor(clip.bottom)));
}

BRect Painter::Clip() const
{
	return BRect(fClipLeft, fClipTop, fClipRight, fClipBottom);
}

BRect Painter::Touched() const
{
	return BRect(fTouchLeft, fTouchTop, fTouchRight, fTouchBottom);
}

void Painter::ResetTouched()
{
	fTouchLeft = 0;
	fTouchTop = 0;
	fTouchRight = -1;
	fTouchBottom = -1;
}

void Painter::Touch(int32 x0, int32 y0, int32 x1, int32 y1)
{
	// Right below left marks an empty area; the first call replaces it rather than joining it to
	// pixel 0.
	if (fTouchRight < fTouchLeft) {
		fTouchLeft = x0;
		fTouchTop = y0;
		fTouchRight = x1;
		fTouchBottom = y1;
		return;
	}
	fTouchLeft = std::min(fTouchLeft, x0);
	fTouchTop = std::min(fTouchTop, y0);
	fTouchRight = std::max(fTouchRight, x1);
	fTouchBottom = std::max(fTouchBottom, y1);
}

uint32 Painter::InkAt(const Ink& ink, int32 x, int32 y, bool* draw) const
{
	// The pattern is an 8 by 8 tile fixed to the bitmap, with the leftmost pixel in the top bit: x
	// = 10 tests bit 7 - 2 = 5.
	bool high = (ink.stipple.data[y & 7] >> (7 - (x & 7))) & 1;
	*draw = true;
	switch (ink.mode) {
		case B_OP_OVER:
			if (!high) {
				*draw = false;
				return 0;
			}
			return pack(ink.high);
		case B_OP_ERASE:
			if (!high) {
				*draw = false;
				return 0;
			}
			return pack(ink.low);
		default:
			return pack(high ? ink.high : ink.low);
	}
}

void Painter::Span(int32 y, int32 x0, int32 x1, const Ink& ink)
{
	if (y < fClipTop || y > fClipBottom)
		return;
	x0 = std::max(x0, fClipLeft);
	x1 = std::min(x1, fClipRight);
	if (x0 > x1)
		return;
	// Counts the whole clipped run, even pixels that a pattern leaves alone in over or erase mode.
	Touch(x0, y, x1, y);
	uint32* row = fBits + size_t(y) * size_t(fStride);
	if (ink.mode == B_OP_INVERT) {
		for (int32 x = x0; x <= x1; x++)
			row[x] = (row[x] ^ 0x00ffffffu) | 0xff000000u;
		return;
	}
	bool solidHigh = is_solid(ink.stipple, 0xff);
	if (solidHigh && (ink.mode == B_OP_COPY || ink.mode == B_OP_OVER)) {
		std::fill(row + x0, row + x1 + 1, pack(ink.high));
		return;
	}
	for (int32 x = x0; x <= x1; x++) {
		bool draw;
		uint32 color = InkAt(ink, x, y, &draw);
		if (!draw)
			continue;
		if (ink.mode == B_OP_ALPHA) {
			// InkAt returns an opaque colour, so the ink is picked again here to get its alpha.
			bool high = (ink.stipple.data[y & 7] >> (7 - (x & 7))) & 1;
			rgb_color c = high ? ink.high : ink.low;
			row[x] = mix(row[x], pack(c) & 0xffffff, c.alpha);
		} else {
			row[x] = color;
		}
	}
}

void Painter::Plot(int32 x, int32 y, const Ink& ink)
{
	Span(y, x, x, ink);
}

void Painter::FillRect(BRect rect, const Ink& ink)
{
	if (!rect.IsValid())
		return;
	int32 l = Round(rect.left + fOrigin.x);
	int32 r = Round(rect.right + fOrigin.x);
	// Rows are cut to the clip before the loop, so a very tall rectangle costs no more than the
	// visible rows.
	int32 t = std::max(fClipTop, Round(rect.top + fOrigin.y));
	int32 b = std::min(fClipBottom, Round(rect.bottom + fOrigin.y));
	for (int32 y = t; y <= b; y++)
		Span(y, l, r, ink);
}

void Painter::StrokeRect(BRect rect, const Ink& ink)
{
	if (!rect.IsValid())
		return;
	int32 l = Round(rect.left + fOrigin.x);
	int32 r = Round(rect.right + fOrigin.x);
	int32 t = Round(rect.top + fOrigin.y);
	int32 b = Round(rect.bottom + fOrigin.y);
	Span(t, l, r, ink);
	// No pixel is visited twice, even when the rectangle is one pixel high or wide: a second visit
	// would undo B_OP_INVERT and blend B_OP_ALPHA twice.
	if (b != t)
		Span(b, l, r, ink);
	for (int32 y = std::max(t + 1, fClipTop); y <= std::min(b - 1, fClipBottom); y++) {
		Plot(l, y, ink);
		if (r != l)
			Plot(r, y, ink);
	}
}

void Painter::StrokeLine(BPoint from, BPoint to, const Ink& ink)
{
	int32 x0 = Round(from.x + fOrigin.x);
	int32 y0 = Round(from.y + fOrigin.y);
	int32 x1 = Round(to.x + fOrigin.x);
	int32 y1 = Round(to.y + fOrigin.y);
	if (y0 == y1) {
		Span(y0, std::min(x0, x1), std::max(x0, x1), ink);
		return;
	}
	// Lines far outside the picture are clipped to a box around it first, so
	// a huge coordinate does not cost a huge loop.
	int64 dx = std::abs(int64(x1) - x0);
	int64 dy = -std::abs(int64(y1) - y0);
	int32 sx = x0 < x1 ? 1 : -1;
	int32 sy = y0 < y1 ? 1 : -1;
	// Bresenham's error term: from (0, 0) to (4, 2), err starts at 4 - 2 = 2 and the pixels are
	// (0, 0), (1, 1), (2, 1), (3, 2) and (4, 2). Each step moves x, y or both, so no pixel
	// repeats.
	int64 err = dx + dy;
	int64 steps = 0;
	const int64 limit = int64(4) * (int64(fWidth) + fHeight) + std::max(dx, -dy) + 4;
	for (;;) {
		Plot(x0, y0, ink);
		if ((x0 == x1 && y0 == y1) || ++steps > limit)
			break;
		int64 e2 = 2 * err;
		if (e2 >= dy) {
			err += dy;
			x0 += sx;
		}
		if (e2 <= dx) {
			err += dx;
			y0 += sy;
		}
	}
}

template<class Inside>
void Painter::FillShape(BRect rect, const Ink& ink, Inside inside)
{
	int32 l = Round(rect.left + fOrigin.x);
	int32 r = Round(rect.right + fOrigin.x);
	int32 t = std::max(fClipTop, Round(rect.top + fOrigin.y));
	int32 b = std::min(fClipBottom, Round(rect.bottom + fOrigin.y));
	l = std::max(l, fClipLeft);
	r = std::min(r, fClipRight);
	for (int32 y = t; y <= b; y++) {
		int32 start = -1;
		// Runs one past r, where in is false, to flush a run that reaches the right edge. The
		// clip's left edge is never negative, so -1 can mean no open run.
		for (int32 x = l; x <= r + 1; x++) {
			bool in = x <= r && inside(float(x) - fOrigin.x, float(y) - fOrigin.y);
			if (in && start < 0)
				start = x;
			if (!in && start >= 0) {
				Span(y, start, x - 1, ink);
				start = -1;
			}
		}
	}
}

namespace {

bool in_ellipse(BRect rect, float x, float y)
{
	float cx = (rect.left + rect.right) / 2;
	float cy = (rect.top + rect.bottom) / 2;
	// The extra half pixel reaches the outer edge of the border pixels and keeps a one pixel wide
	// rectangle from dividing by zero. For 0 to 9 the centre is 4.5 and rx is 5.
	float rx = (rect.right - rect.left) / 2 + 0.5f;
	float ry = (rect.bottom - rect.top) / 2 + 0.5f;
	float dx = (x - cx) / rx;
	float dy = (y - cy) / ry;
	return dx * dx + dy * dy <= 1.0f;
}

} // namespace

void Painter::FillEllipse(BRect rect, const Ink& ink)
{
	if (!rect.IsValid())
		return;
	FillShape(rect, ink, [&](float x, float y) { return in_ellipse(rect, x, y); });
}

void Painter::Blend(int32 x, int32 y, rgb_color color, uint8 coverage)
{
	if (x < fClipLeft || x > fClipRight || y < fClipTop || y > fClipBottom || coverage == 0)
		return;
	uint32& pixel = fBits[size_t(y) * size_t(fStride) + size_t(x)];
	// Glyph coverage and colour alpha multiply: 128 and 128 give 64. Recording the touched area is
	// left to DrawString.
	uint32 alpha = uint32(coverage) * color.alpha / 255;
	pixel = mix(pixel, pack(color) & 0xffffff, alpha);
}

float Painter::DrawString(FontFace* face, const char* text, int32 length, BPoint baseline,
	rgb_color color)
{
	if (!face || !text)
		return 0;
	// Held for the whole string, because each glyph is read through a reference from the face.
	std::lock_guard<std::recursive_mutex> guard(FontFace::Lock());
	int32 penX = Round(baseline.x + fOrigin.x);
	int32 penY = Round(baseline.y + fOrigin.y);
	int32 start = penX;
	int32 index = 0;
	while (index < length) {
		const FontGlyph& glyph = face->Glyph(next_code_point(text, length, &index));
		int32 gx = penX + glyph.left;
		int32 gy = penY - glyph.top;
		if (glyph.width > 0 && gx <= fClipRight && gx + glyph.width > fClipLeft
			&& gy <= fClipBottom && gy + glyph.rows > fClipTop) {
			for (int32 y = 0; y < glyph.rows; y++) {
				const uint8* row = &glyph.coverage[size_t(y) * size_t(glyph.width)];
				for (int32 x = 0; x < glyph.width; x++)
					Blend(gx + x, gy + y, color, row[x]);
			}
			Touch(std::max(gx, fClipLeft), std::max(gy, fClipTop),
				std::min(gx + glyph.width - 1, fClipRight),
				std::min(gy + glyph.rows - 1, fClipBottom));
		}
		// Advances for clipped glyphs too, so later ones stay in place. The early exit below also
		// cuts short the width returned.
		penX += glyph.advance;
		// Far past the right edge nothing more can show.
		if (penX > fClipRight + 4096)
			break;
	}
	return float(penX - start);
}

void Painter::DrawImage(const ScaledImage& image, BPoint leftTop, drawing_mode mode)
{
	int32 left = Round(leftTop.x + fOrigin.x);
	int32 top = Round(leftTop.y + fOrigin.y);
	int32 x0 = std::max(left, fClipLeft);
	int32 x1 = std::min(left + image.width - 1, fClipRight);
	int32 y0 = std::max(top, fClipTop);
	int32 y1 = std::min(top + image.height - 1, fClipBottom);
	if (x0 > x1 || y0 > y1)
		return;
	Touch(x0, y0, x1, y1);
	bool blend = image.hasAlpha && (mode == B_OP_ALPHA || mode == B_OP_OVER);
	for (int32 y = y0; y <= y1; y++) {
		uint32* row = fBits + size_t(y) * size_t(fStride);
		const uint32* source = &image.pixels[size_t(y - top) * size_t(image.width)];
		for (int32 x = x0; x <= x1; x++) {
			uint32 p = source[x - left];
			row[x] = blend ? mix(row[x], p & 0xffffff, p >> 24) : (p | 0xff000000u);
		}
	}
}

bool Painter::Scale(const uint8* bits, int32 bytesPerRow, int32 srcWidth, int32 srcHeight,
	BRect source, bool hasAlpha, int32 width, int32 height, ScaledImage* result)
{
	if (!bits || srcWidth <= 0 || srcHeight <= 0 || width <= 0 || height <= 0)
		return false;
	// Source pixels covered, as a continuous area: pixel i spans [i, i + 1).
	float sx = std::clamp(std::floor(source.left), 0.0f, float(srcWidth - 1));
	float sy = std::clamp(std::floor(source.top), 0.0f, float(srcHeight - 1));
	// source.right is inclusive: 2 to 5 gives sx 2 and ex 6, four pixels. The lower bound sx keeps
	// at least one pixel.
	float ex = std::clamp(std::floor(source.right), sx, float(srcWidth - 1)) + 1;
	float ey = std::clamp(std::floor(source.bottom), sy, float(srcHeight - 1)) + 1;
	Taps across;
	Taps down;
	if (!make_taps(srcWidth, sx, ex - sx, width, &across)
		|| !make_taps(srcHeight, sy, ey - sy, height, &down))
		return false;

	// First indexes never fall from one output row to the next, so the front one is the lowest,
	// and the horizontal pass handles only the source rows in use.
	int32 firstRow = down.first.front();
	int32 lastRow = 0;
	for (int32 o = 0; o < height; o++)
		lastRow = std::max(lastRow, down.first[size_t(o)] + down.count[size_t(o)] - 1);
	int32 rows = lastRow - firstRow + 1;
	// The horizontal pass, four channels of 16-bit fixed point per pixel.
	std::vector<uint32> middle;
	try {
		middle.resize(size_t(rows) * size_t(width) * 4);
		result->pixels.assign(size_t(width) * size_t(height), 0);
	} catch (const std::bad_alloc&) {
		return false;
	}
	for (int32 r = 0; r < rows; r++) {
		const uint8* row = bits + size_t(firstRow + r) * size_t(bytesPerRow);
		uint32* out = &middle[size_t(r) * size_t(width) * 4];
		for (int32 o = 0; o < width; o++) {
			// A full channel sums to 255 * 16384; the shift by 6 below leaves 65280, which is 255
			// << 8. The vertical pass multiplies by 16384 again, giving 255 << 22, and its shift
			// by 22 returns exactly 255.
			uint64 acc[4] = {0, 0, 0, 0};
			const int32* w = &across.weights[size_t(across.offset[size_t(o)])];
			const uint8* p = row + size_t(across.first[size_t(o)]) * 4;
			for (int32 k = 0; k < across.count[size_t(o)]; k++, p += 4) {
				acc[0] += uint64(p[0]) * uint64(w[k]);
				acc[1] += uint64(p[1]) * uint64(w[k]);
				acc[2] += uint64(p[2]) * uint64(w[k]);
				acc[3] += uint64(hasAlpha ? p[3] : 255) * uint64(w[k]);
			}
			// 8.14 fixed point, kept at 16 bits of precision for the next pass.
			for (int c = 0; c < 4; c++)
				out[o * 4 + c] = uint32(acc[c] >> 6);
		}
	}
	for (int32 o = 0; o < height; o++) {
		const int32* w = &down.weights[size_t(down.offset[size_t(o)])];
		int32 first = down.first[size_t(o)] - firstRow;
		uint32* out = &result->pixels[size_t(o) * size_t(width)];
		for (int32 x = 0; x < width; x++) {
			uint64 acc[4] = {0, 0, 0, 0};
			for (int32 k = 0; k < down.count[size_t(o)]; k++) {
				const uint32* m = &middle[(size_t(first + k) * size_t(width) + size_t(x)) * 4];
				for (int c = 0; c < 4; c++)
					acc[c] += uint64(m[c]) * uint64(w[k]);
			}
			uint32 channel[4];
			for (int c = 0; c < 4; c++) {
				// acc is value << (8 + 14): round and clamp.
				uint64 v = (acc[c] + (uint64(1) << 21)) >> 22;
				channel[c] = uint32(std::min<uint64>(v, 255));
			}
			// Bytes keep their memory order, the fourth landing in the top byte, where DrawImage
			// looks for alpha.
			out[x] = (channel[3] << 24) | (channel[2] << 16) | (channel[1] << 8) | channel[0];
		}
	}
	result->width = width;
	result->height = height;
	result->hasAlpha = hasAlpha;
	return true;
}
