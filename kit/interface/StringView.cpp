/*
 * Draws one line of text on its parent's background colour. The setters ask for a redraw only when
 * something really changed, and Draw works out the position afresh from the current bounds, text
 * and alignment, so no layout is stored.
 */
#include "StringView.h"

#include <cmath>

#include "ControlLook.h"

BStringView::BStringView(BRect frame, const char* name, const char* text,
	uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags),
	  fText(text != nullptr ? text : "")
{
}

BStringView::~BStringView() = default;

void BStringView::AttachedToWindow()
{
	BView::AttachedToWindow();
	// Blend with whatever holds the line: a box, a panel.
	if (Parent() != nullptr) {
		SetViewColor(Parent()->ViewColor());
		SetLowColor(Parent()->ViewColor());
	}
}

void BStringView::SetText(const char* text)
{
	BString newText(text != nullptr ? text : "");
	if (newText == fText)
		return;
	fText = newText;
	Invalidate();
}

void BStringView::SetAlignment(alignment flag)
{
	if (flag == fAlign)
		return;
	fAlign = flag;
	Invalidate();
}

void BStringView::Draw(BRect)
{
	if (fText.IsEmpty())
		return;
	BRect bounds = Bounds();
	float x = bounds.left;
	if (fAlign != B_ALIGN_LEFT) {
		float width = StringWidth(fText.String());
		// The + 1 is there because bounds include both edges: in bounds from 0 to 99, a text 30
		// wide starts at 70 when right-aligned and at 35 when centred.
		if (fAlign == B_ALIGN_RIGHT)
			x = bounds.right + 1 - width;
		else
			x = std::floor(bounds.left + (bounds.Width() + 1 - width) / 2.0f);
	}
	SetHighColor(ControlLook::kText);
	// The view clips what lies past its edge.
	DrawString(fText.String(), BPoint(x, ControlLook::Baseline(this, bounds)));
}

void BStringView::GetPreferredSize(float* width, float* height)
{
	// Rounded up so that a fraction of a pixel is not cut off.
	if (width != nullptr)
		*width = std::ceil(StringWidth(fText.String()));
	if (height != nullptr)
		*height = ControlLook::LineHeight(this);
}

void BStringView::ResizeToPreferred()
{
	float width;
	float height;
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
}
