#include "Box.h"

#include <cmath>

#include "Font.h"

BBox::BBox(BRect frame, const char* name, uint32 resizingMode, uint32 flags,
	border_style border)
	: BView(frame, name, resizingMode, flags | B_WILL_DRAW | B_FRAME_EVENTS),
	  fBorder(border)
{
	SetViewColor(ControlLook::kPanel);
	SetLowColor(ControlLook::kPanel);
}

BBox::~BBox() = default;

void BBox::AttachedToWindow()
{
	BView::AttachedToWindow();
	if (Parent() != nullptr) {
		SetViewColor(Parent()->ViewColor());
		SetLowColor(Parent()->ViewColor());
	}
}

void BBox::SetBorder(border_style border)
{
	if (border == fBorder)
		return;
	fBorder = border;
	Invalidate();
}

void BBox::SetLabel(const char* label)
{
	fLabel = label != nullptr ? label : "";
	Invalidate();
}

float BBox::LabelTop()
{
	// The frame's top edge runs through the middle of the label's text.
	if (fLabel.IsEmpty())
		return 0;
	font_height height;
	GetFontHeight(&height);
	return std::floor((std::ceil(height.ascent) + std::ceil(height.descent)) / 2.0f);
}

BRect BBox::InnerFrame()
{
	BRect rect = Bounds();
	float border = ControlLook::BorderSize(fBorder);
	rect.InsetBy(border, border);
	if (!fLabel.IsEmpty()) {
		font_height height;
		GetFontHeight(&height);
		rect.top = std::max(rect.top, std::ceil(height.ascent + height.descent));
	}
	return rect;
}

void BBox::Draw(BRect)
{
	BRect frame = Bounds();
	frame.top += LabelTop();
	ControlLook::DrawBorder(this, frame, fBorder);
	if (fLabel.IsEmpty())
		return;

	// The label sits in a gap of the top edge, on the box's own colour.
	font_height height;
	GetFontHeight(&height);
	float width = std::ceil(StringWidth(fLabel.String()));
	float left = 6;
	BRect gap(left, 0, left + width + 3, std::ceil(height.ascent) + std::ceil(height.descent));
	SetHighColor(ViewColor());
	FillRect(gap);
	SetHighColor(ControlLook::kText);
	SetLowColor(ViewColor());
	DrawString(fLabel.String(), BPoint(left + 2, std::ceil(height.ascent)));
}

void BBox::FrameResized(float width, float height)
{
	// The frame is drawn from the bounds: all of it moves.
	Invalidate();
	BView::FrameResized(width, height);
}
