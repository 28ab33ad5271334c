/*
 * Paints the bevels, frames, buttons and arrows that controls are built from, and works out where
 * a line of text goes in them. Nothing is remembered between calls: the drawing functions paint
 * straight into the view passed in and may leave its high colour changed, so callers set their own
 * before drawing on. Frames are painted from the outside in, and those that return a rectangle
 * hand back the space left for contents.
 */
#include "ControlLook.h"

#include <algorithm>
#include <cmath>

#include "Font.h"
#include "View.h"

void ControlLook::DrawBevel(BView* view, BRect rect, rgb_color topLeft, rgb_color bottomRight)
{
	view->SetHighColor(topLeft);
	view->StrokeLine(rect.LeftBottom(), rect.LeftTop());
	view->StrokeLine(rect.LeftTop(), rect.RightTop());
	view->SetHighColor(bottomRight);
	// Starting one pixel down leaves the top right corner in the first colour; the next line
	// spares the bottom left one likewise.
	view->StrokeLine(BPoint(rect.right, rect.top + 1), rect.RightBottom());
	view->StrokeLine(rect.RightBottom(), BPoint(rect.left + 1, rect.bottom));
}

void ControlLook::DrawButton(BView* view, BRect rect, bool pressed, bool focused,
	bool isDefault, bool enabled)
{
	if (isDefault) {
		// A darker ring outside the button marks what Enter presses.
		view->SetHighColor(kDarkShadow);
		view->StrokeRect(rect);
		// The ring takes one pixel on each side, which is why BButton::Draw insets the label of a
		// default button by 3 instead of 2.
		rect.InsetBy(1, 1);
	}
	// Disabled wins over focused: a disabled button never gets the blue outline.
	rgb_color outline = enabled ? (focused ? kFocus : kOutline) : kShadow;
	view->SetHighColor(outline);
	view->StrokeLine(BPoint(rect.left + 1, rect.top), BPoint(rect.right - 1, rect.top));
	view->StrokeLine(BPoint(rect.left + 1, rect.bottom), BPoint(rect.right - 1, rect.bottom));
	view->StrokeLine(BPoint(rect.left, rect.top + 1), BPoint(rect.left, rect.bottom - 1));
	view->StrokeLine(BPoint(rect.right, rect.top + 1), BPoint(rect.right, rect.bottom - 1));
	// The corners take the colour behind the button: a slightly round edge.
	view->SetHighColor(kPanel);
	view->FillRect(BRect(rect.left, rect.top, rect.left, rect.top));
	view->FillRect(BRect(rect.right, rect.top, rect.right, rect.top));
	view->FillRect(BRect(rect.left, rect.bottom, rect.left, rect.bottom));
	view->FillRect(BRect(rect.right, rect.bottom, rect.right, rect.bottom));

	BRect inside = rect.InsetByCopy(1, 1);
	view->SetHighColor(pressed ? kButtonPressed : kButtonFace);
	view->FillRect(inside);
	if (pressed)
		DrawBevel(view, inside, kShadow, kButtonPressed);
	else
		DrawBevel(view, inside, kLight, kLightShadow);
	// From 6 pixels each way, a raised button has its bottom and right bevel drawn over in a
	// darker shadow.
	if (!pressed && inside.Width() > 4 && inside.Height() > 4) {
		view->SetHighColor(kShadow);
		view->StrokeLine(BPoint(inside.left + 1, inside.bottom),
			BPoint(inside.right, inside.bottom));
		view->StrokeLine(BPoint(inside.right, inside.top + 1),
			BPoint(inside.right, inside.bottom));
	}
}

void ControlLook::DrawFocusLine(BView* view, float left, float right, float y)
{
	if (right < left)
		return;
	view->SetHighColor(kFocus);
	view->StrokeLine(BPoint(std::floor(left), y), BPoint(std::ceil(right), y));
}

BRect ControlLook::DrawSunkenFrame(BView* view, BRect rect, bool focused)
{
	DrawBevel(view, rect, kShadow, kLight);
	rect.InsetBy(1, 1);
	if (focused) {
		view->SetHighColor(kFocus);
		view->StrokeRect(rect);
	} else {
		DrawBevel(view, rect, kDarkShadow, kPanel);
	}
	// Both branches use up two pixels a side, so the contents stay put when the focus comes and
	// goes.
	return rect.InsetByCopy(1, 1);
}

// These must match the insets DrawBorder returns: BBox lays out its inside with this and draws its
// edge with the other.
float ControlLook::BorderSize(border_style style)
{
	switch (style) {
		case B_FANCY_BORDER:
			return 2;
		case B_PLAIN_BORDER:
			return 1;
		default:
			return 0;
	}
}

BRect ControlLook::DrawBorder(BView* view, BRect rect, border_style style)
{
	switch (style) {
		case B_FANCY_BORDER:
			// An etched groove: a shadow line with a light line inside it
			// that is drawn one pixel in, so that the edge looks cut.
			DrawBevel(view, rect, kShadow, kLight);
			DrawBevel(view, rect.InsetByCopy(1, 1), kLight, kShadow);
			return rect.InsetByCopy(2, 2);
		case B_PLAIN_BORDER:
			view->SetHighColor(kShadow);
			view->StrokeRect(rect);
			return rect.InsetByCopy(1, 1);
		default:
			return rect;
	}
}

void ControlLook::DrawArrow(BView* view, BRect rect, arrow_direction direction, rgb_color color)
{
	view->SetHighColor(color);
	float size = std::floor(std::min(rect.Width(), rect.Height()) / 2.0f);
	if (size < 2)
		size = 2;
	// Rows of a triangle whose base is 2 * half + 1 pixels.
	float half = std::floor(size / 2.0f) + 1;
	// For a rectangle from 0 to 12 both ways, size is 6 and half is 4: four rows or columns, from
	// 1 to 7 pixels long.
	float cx = std::floor((rect.left + rect.right) / 2.0f);
	float cy = std::floor((rect.top + rect.bottom) / 2.0f);
	for (float i = 0; i < half; i++) {
		switch (direction) {
			case kArrowDown:
				view->FillRect(BRect(cx - (half - 1 - i), cy - half / 2 + i,
					cx + (half - 1 - i), cy - half / 2 + i));
				break;
			case kArrowUp:
				view->FillRect(BRect(cx - i, cy - half / 2 + i, cx + i, cy - half / 2 + i));
				break;
			case kArrowRight:
				view->FillRect(BRect(cx - half / 2 + i, cy - (half - 1 - i),
					cx - half / 2 + i, cy + (half - 1 - i)));
				break;
			case kArrowLeft:
				view->FillRect(BRect(cx - half / 2 + i, cy - i, cx - half / 2 + i, cy + i));
				break;
		}
	}
}

float ControlLook::LineHeight(BView* view)
{
	font_height height;
	view->GetFontHeight(&height);
	return std::ceil(height.ascent + height.descent);
}

float ControlLook::Baseline(BView* view, BRect rect)
{
	font_height height;
	view->GetFontHeight(&height);
	// With ascent 11.3 and descent 2.6 the line is 12 + 3 = 15; in a rectangle 25 pixels high
	// starting at 0, the baseline is 5 + 12 = 17.
	float line = std::ceil(height.ascent) + std::ceil(height.descent);
	float top = rect.top + std::floor((rect.Height() + 1 - line) / 2.0f);
	return top + std::ceil(height.ascent);
}
