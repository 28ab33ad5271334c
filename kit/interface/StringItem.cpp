/*
 * Shows one line of text as a list row. Update measures the font and stores the height and
 * baseline; DrawItem relies on that baseline, so Update has to run first, and again after a font
 * change.
 */
#include "StringItem.h"

#include <cmath>

#include "ControlLook.h"
#include "Font.h"
#include "View.h"

namespace {

constexpr float kTextInset = 4;
constexpr float kRowPadding = 3;

} // namespace

BStringItem::BStringItem(const char* text, uint32 outlineLevel, bool expanded)
	: BListItem(outlineLevel, expanded),
	  fText(text != nullptr ? text : "")
{
}

BStringItem::~BStringItem() = default;

void BStringItem::SetText(const char* text)
{
	fText = text != nullptr ? text : "";
}

void BStringItem::Update(BView* owner, const BFont* font)
{
	font_height height;
	font->GetHeight(&height);
	float line = std::ceil(height.ascent) + std::ceil(height.descent);
	SetHeight(line + kRowPadding);
	// Of the 3 pixels of padding one goes above the text and two below: ascent 9.2 and descent 2.5
	// give a height of 16 and a baseline at 11.
	fBaseline = std::ceil(height.ascent) + std::floor(kRowPadding / 2);
	if (owner != nullptr)
		SetWidth(owner->Bounds().Width());
}

void BStringItem::DrawItem(BView* owner, BRect frame, bool complete)
{
	if (IsSelected() || complete) {
		owner->SetHighColor(IsSelected() ? ControlLook::kSelection : owner->ViewColor());
		owner->FillRect(frame);
	}
	owner->SetHighColor(IsEnabled() ? ControlLook::kText : ControlLook::kDisabledText);
	owner->SetLowColor(IsSelected() ? ControlLook::kSelection : owner->ViewColor());
	// Each outline level indents by 10 pixels, so level 2 starts 24 from the frame's left.
	float x = frame.left + kTextInset + OutlineLevel() * 10;
	owner->DrawString(fText.String(), BPoint(x, frame.top + fBaseline));
}
