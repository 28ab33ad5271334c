/*
 * Stores four float edges as public data, with short accessors inline and the longer arithmetic
 * out of line. Nothing orders the edges when they are set, so an inverted rectangle can be stored
 * and IsValid has to be asked. The offset and inset methods change the object and return it for
 * chaining, while their Copy forms work on a local copy and leave the original alone.
 */
#pragma once
// A rectangle that includes both of its edges: it covers Width() + 1 by
// Height() + 1 pixels, and BRect(0, 0, -1, -1) is empty (invalid).

#include <algorithm>

#include "Point.h"

class BRect {
public:
	float left = 0;
	float top = 0;
	// Starting one below left and top makes a default rectangle invalid, so a union with it yields
	// the other operand.
	float right = -1;
	float bottom = -1;

	constexpr BRect() = default;
	constexpr BRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
	constexpr BRect(BPoint leftTop, BPoint rightBottom)
		: left(leftTop.x), top(leftTop.y), right(rightBottom.x), bottom(rightBottom.y) {}

	void Set(float l, float t, float r, float b) { left = l; top = t; right = r; bottom = b; }

	// The distance between edges, one less than the columns covered: edges 0 and 9 give 9 for ten
	// columns.
	constexpr float Width() const { return right - left; }
	constexpr float Height() const { return bottom - top; }
	int32 IntegerWidth() const;
	int32 IntegerHeight() const;
	// Equal edges are valid, so a width of 0 still covers one column.
	constexpr bool IsValid() const { return left <= right && top <= bottom; }

	constexpr BPoint LeftTop() const { return BPoint(left, top); }
	constexpr BPoint RightBottom() const { return BPoint(right, bottom); }
	constexpr BPoint LeftBottom() const { return BPoint(left, bottom); }
	constexpr BPoint RightTop() const { return BPoint(right, top); }
	// Moves this corner alone, which changes the size and may invert the edges; OffsetTo keeps the
	// size.
	void SetLeftTop(BPoint p) { left = p.x; top = p.y; }
	void SetRightBottom(BPoint p) { right = p.x; bottom = p.y; }

	BRect& OffsetBy(float dx, float dy);
	BRect& OffsetBy(BPoint delta) { return OffsetBy(delta.x, delta.y); }
	BRect& OffsetTo(float x, float y);
	BRect& OffsetTo(BPoint p) { return OffsetTo(p.x, p.y); }
	BRect& InsetBy(float dx, float dy);
	BRect& InsetBy(BPoint d) { return InsetBy(d.x, d.y); }
	BRect OffsetByCopy(float dx, float dy) const { BRect r(*this); return r.OffsetBy(dx, dy); }
	BRect OffsetToCopy(float x, float y) const { BRect r(*this); return r.OffsetTo(x, y); }
	BRect InsetByCopy(float dx, float dy) const { BRect r(*this); return r.InsetBy(dx, dy); }

	bool Contains(BPoint p) const;
	bool Contains(const BRect& r) const;
	bool Intersects(const BRect& r) const;
	// Intersection; invalid when the two do not meet.
	BRect operator&(const BRect& r) const;
	// The smallest rectangle that holds both.
	BRect operator|(const BRect& r) const;

	constexpr bool operator==(const BRect& r) const
	{
		// Compares the floats exactly, without a tolerance, and two invalid rectangles with
		// different edges are unequal.
		return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
	}
	constexpr bool operator!=(const BRect& r) const { return !(*this == r); }

	void PrintToStream() const;
};
