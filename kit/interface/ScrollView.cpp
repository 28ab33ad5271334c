/*
 * Wraps a target view in a border, puts the requested scroll bars beside it and shows in the
 * border whether the target has the keyboard. FrameFor works out the outer frame from the target's
 * while the base class is being constructed; the constructor body then places target and bars
 * inside it. The bars scroll the target directly, so this view only handles layout and border.
 */
#include "ScrollView.h"

#include "ScrollBar.h"
#include "Window.h"

// A target from 0 to 99 across, with a border size of 2 and a vertical bar 14 wide, gives a frame
// from -2 to 115. It is static because it runs before the view itself exists.
BRect BScrollView::FrameFor(BView* target, bool horizontal, bool vertical, border_style border)
{
	BRect frame = target != nullptr ? target->Frame() : BRect(0, 0, 16, 16);
	float size = ControlLook::BorderSize(border);
	frame.InsetBy(-size, -size);
	if (vertical)
		frame.right += B_V_SCROLL_BAR_WIDTH;
	if (horizontal)
		frame.bottom += B_H_SCROLL_BAR_HEIGHT;
	return frame;
}

BScrollView::BScrollView(const char* name, BView* target, uint32 resizingMode, uint32 flags,
	bool horizontal, bool vertical, border_style border)
	: BView(FrameFor(target, horizontal, vertical, border), name, resizingMode,
		  flags | B_WILL_DRAW | B_FRAME_EVENTS),
	  fTarget(target),
	  fBorder(border)
{
	SetViewColor(ControlLook::kPanel);
	float size = ControlLook::BorderSize(border);
	BRect bounds = Bounds();
	if (target != nullptr) {
		// This replaces the target's position, which FrameFor has already read to place the scroll
		// view.
		target->MoveTo(size, size);
		AddChild(target);
	}
	BRect inside = bounds.InsetByCopy(size, size);
	if (vertical) {
		// In the example at FrameFor the inside runs from 2 to 115 and the target from 2 to 101,
		// so the bar takes 102 to 115. With both bars, each stops short of the corner where they
		// would overlap.
		BRect bar(inside.right - B_V_SCROLL_BAR_WIDTH + 1, inside.top, inside.right,
			inside.bottom - (horizontal ? B_H_SCROLL_BAR_HEIGHT : 0));
		fVertical = new BScrollBar(bar, "_VSB_", target, 0, 0, B_VERTICAL);
		AddChild(fVertical);
	}
	if (horizontal) {
		BRect bar(inside.left, inside.bottom - B_H_SCROLL_BAR_HEIGHT + 1,
			inside.right - (vertical ? B_V_SCROLL_BAR_WIDTH : 0), inside.bottom);
		fHorizontal = new BScrollBar(bar, "_HSB_", target, 0, 0, B_HORIZONTAL);
		AddChild(fHorizontal);
	}
	// Comes last, so that the target can already reach its bars through ScrollBar().
	if (target != nullptr)
		target->TargetedByScrollView(this);
}

BScrollView::~BScrollView() = default;

BScrollBar* BScrollView::ScrollBar(uint32 direction) const
{
	return direction == B_VERTICAL ? fVertical : fHorizontal;
}

void BScrollView::SetBorder(border_style border)
{
	// Only the drawing changes: the target and bars keep the places worked out for the border
	// given at construction.
	fBorder = border;
	Invalidate();
}

void BScrollView::AttachedToWindow()
{
	BView::AttachedToWindow();
	if (Parent() != nullptr)
		SetViewColor(Parent()->ViewColor());
}

void BScrollView::Draw(BRect)
{
	BRect bounds = Bounds();
	bool focused = fTarget != nullptr && fTarget->IsFocus() && Window() != nullptr
		&& Window()->IsActive();
	if (fBorder == B_FANCY_BORDER) {
		// The list sits in a well; the well's inner line turns blue while
		// the target has the keyboard.
		ControlLook::DrawBevel(this, bounds, ControlLook::kShadow, ControlLook::kLight);
		BRect inner = bounds.InsetByCopy(1, 1);
		if (focused) {
			SetHighColor(ControlLook::kFocus);
			StrokeRect(inner);
		} else {
			ControlLook::DrawBevel(this, inner, ControlLook::kDarkShadow, ControlLook::kPanel);
		}
	} else if (fBorder == B_PLAIN_BORDER) {
		SetHighColor(focused ? ControlLook::kFocus : ControlLook::kDarkShadow);
		StrokeRect(bounds);
	}
}

void BScrollView::FrameResized(float width, float height)
{
	Invalidate();
	BView::FrameResized(width, height);
}
