#include "DirtyRects.h"

namespace {

double area(BRect rect)
{
	return (double(rect.Width()) + 1) * (double(rect.Height()) + 1);
}

// Two that overlap must be joined, or pixels would be drawn twice; two that
// lie close (a view and the scroll bar beside it) are cheaper drawn as one,
// where their bounds add little they do not cover between them.
bool worth_joining(BRect a, BRect b)
{
	return a.Intersects(b) || area(a | b) <= 1.25 * (area(a) + area(b));
}

} // namespace

void DirtyRects::Include(BRect rect)
{
	if (!rect.IsValid())
		return;
	// The common case: a view invalidated again, row after row, while it
	// waits to be drawn.
	for (const BRect& dirty : fRects) {
		if (dirty.Contains(rect))
			return;
	}
	// Joining two may make the union worth joining with a third: start over
	// until none is left.
	for (size_t i = 0; i < fRects.size();) {
		if (worth_joining(fRects[i], rect)) {
			rect = rect | fRects[i];
			fRects.erase(fRects.begin() + ptrdiff_t(i));
			i = 0;
		} else {
			i++;
		}
	}
	fRects.push_back(rect);
	if (fRects.size() > kMostRects) {
		BRect bounds = Bounds();
		fRects.assign(1, bounds);
	}
}

BRect DirtyRects::Bounds() const
{
	BRect bounds;
	for (const BRect& rect : fRects)
		bounds = bounds.IsValid() ? (bounds | rect) : rect;
	return bounds;
}
