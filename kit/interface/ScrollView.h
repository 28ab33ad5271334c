#pragma once
// A frame around a target view with scroll bars beside it. The scroll
// view's frame is computed from the target's: the target keeps its size,
// the border goes around it and the vertical bar to its right (the
// horizontal one below it).

#include "ControlLook.h"
// The bars' sizes (B_V_SCROLL_BAR_WIDTH) are what callers lay out around a
// scroll view with.
#include "ScrollBar.h"
#include "View.h"

class BScrollView : public BView {
public:
	BScrollView(const char* name, BView* target,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = 0,
		bool horizontal = false, bool vertical = false,
		border_style border = B_FANCY_BORDER);
	~BScrollView() override;

	BView* Target() const { return fTarget; }
	// Null when the view has no bar of that orientation.
	BScrollBar* ScrollBar(uint32 direction) const;
	void SetBorder(border_style border);
	border_style Border() const { return fBorder; }

	void Draw(BRect updateRect) override;
	void FrameResized(float width, float height) override;
	void AttachedToWindow() override;

private:
	static BRect FrameFor(BView* target, bool horizontal, bool vertical, border_style border);

	BView* fTarget;
	BScrollBar* fVertical = nullptr;
	BScrollBar* fHorizontal = nullptr;
	border_style fBorder;
};
