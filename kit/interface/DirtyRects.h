#pragma once
// What a window has to redraw, or to show: a few rectangles that never
// overlap, so that each pixel is drawn once per update. Rectangles that
// overlap, or whose bounds cover little more than they do, are joined;
// past a handful everything becomes their bounds, where the bookkeeping
// would cost more than the pixels.

#include <vector>

#include "Rect.h"

class DirtyRects {
public:
	void Include(BRect rect);
	bool IsEmpty() const { return fRects.empty(); }
	const std::vector<BRect>& Rects() const { return fRects; }
	BRect Bounds() const;
	void Clear() { fRects.clear(); }

private:
	static constexpr size_t kMostRects = 8;
	std::vector<BRect> fRects;
};
