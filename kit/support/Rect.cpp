/*
 * Does the arithmetic for rectangles whose edges are inclusive. The moving and insetting methods
 * edit the edges in place without checking the result, while the set operations rely on inverted
 * edges to mean empty.
 */
#include "Rect.h"

#include <cmath>
#include <cstdio>

void BPoint::PrintToStream() const
{
	printf("BPoint(x:%.0f, y:%.0f)\n", double(x), double(y));
}

int32 BRect::IntegerWidth() const
{
	// Rounds the edge distance up, so edges 0 and 9.5 give 10.
	return int32(std::ceil(right - left));
}

int32 BRect::IntegerHeight() const
{
	return int32(std::ceil(bottom - top));
}

BRect& BRect::OffsetBy(float dx, float dy)
{
	left += dx;
	right += dx;
	top += dy;
	bottom += dy;
	return *this;
}

BRect& BRect::OffsetTo(float x, float y)
{
	// The far edges come first because they need the old left and top: 2 to 5 moved to 10 becomes
	// 10 to 13.
	right = x + (right - left);
	bottom = y + (bottom - top);
	left = x;
	top = y;
	return *this;
}

BRect& BRect::InsetBy(float dx, float dy)
{
	// Too large an inset inverts the edges: 0 to 4 inset by 3 becomes 3 to 1, which is invalid.
	left += dx;
	right -= dx;
	top += dy;
	bottom -= dy;
	return *this;
}

bool BRect::Contains(BPoint p) const
{
	return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
}

bool BRect::Contains(const BRect& r) const
{
	return r.IsValid() && r.left >= left && r.right <= right && r.top >= top
		&& r.bottom <= bottom;
}

bool BRect::Intersects(const BRect& r) const
{
	// Touching edges count as meeting, since 0 to 4 and 4 to 8 share column 4.
	return IsValid() && r.IsValid() && r.left <= right && r.right >= left
		&& r.top <= bottom && r.bottom >= top;
}

BRect BRect::operator&(const BRect& r) const
{
	return BRect(std::max(left, r.left), std::max(top, r.top), std::min(right, r.right),
		std::min(bottom, r.bottom));
}

BRect BRect::operator|(const BRect& r) const
{
	// An invalid operand is skipped so that its edges cannot stretch the result.
	if (!IsValid())
		return r;
	if (!r.IsValid())
		return *this;
	return BRect(std::min(left, r.left), std::min(top, r.top), std::max(right, r.right),
		std::max(bottom, r.bottom));
}

void BRect::PrintToStream() const
{
	printf("BRect(l:%.1f, t:%.1f, r:%.1f, b:%.1f)\n", double(left), double(top),
		double(right), double(bottom));
}
