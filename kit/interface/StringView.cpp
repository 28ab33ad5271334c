#include "StringView.h"

#include <algorithm>
#include <cmath>

#include "ControlLook.h"
#include "Window.h"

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
	BRect bounds = Bounds();
	bool focused = IsFocus() && Window() != nullptr && Window()->IsActive();
	if (fText.IsEmpty()) {
		// An empty line still shows that the keys are here.
		if (focused)
			ControlLook::DrawFocusLine(this, bounds.left, bounds.left + 8, bounds.bottom);
		return;
	}
	float x = bounds.left;
	float width = StringWidth(fText.String());
	if (fAlign != B_ALIGN_LEFT) {
		if (fAlign == B_ALIGN_RIGHT)
			x = bounds.right + 1 - width;
		else
			x = std::floor(bounds.left + (bounds.Width() + 1 - width) / 2.0f);
	}
	SetHighColor(ControlLook::kText);
	// The view clips what lies past its edge.
	float baseline = ControlLook::Baseline(this, bounds);
	DrawString(fText.String(), BPoint(x, baseline));
	if (focused) {
		// Under the text, as far as the view shows it.
		float y = std::min(bounds.bottom, baseline + 1);
		ControlLook::DrawFocusLine(this, std::max(x, bounds.left),
			std::min(x + width - 1, bounds.right), y);
	}
}

void BStringView::MakeFocus(bool focus)
{
	// The window takes the focus away before it tells the view, so losing
	// it is never skipped.
	if (focus && IsFocus())
		return;
	BView::MakeFocus(focus);
	Invalidate();
}

void BStringView::WindowActivated(bool active)
{
	BView::WindowActivated(active);
	if (IsFocus())
		Invalidate();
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
