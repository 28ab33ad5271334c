/*
 * Draws a push button and turns clicks and key presses into Invoke(). A press starts tracking,
 * moves then show the button down only while the pointer is over it, and the release decides
 * whether to invoke. The pressed flag affects drawing alone; tracking is what carries a click from
 * press to release.
 */
#include "Button.h"

#include <algorithm>
#include <cmath>

#include "ControlLook.h"
#include "InterfaceDefs.h"
#include "Window.h"

namespace {

constexpr float kSidePadding = 12;
constexpr float kMinimumWidth = 50;

} // namespace

BButton::BButton(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags)
{
}

BButton::~BButton() = default;

void BButton::Draw(BRect)
{
	BRect bounds = Bounds();
	SetHighColor(ControlLook::kPanel);
	FillRect(bounds);
	ControlLook::DrawButton(this, bounds, fPressed, IsFocusShown(), fDefault, IsEnabled());

	BRect inside = bounds.InsetByCopy(fDefault ? 3 : 2, fDefault ? 3 : 2);
	float width = StringWidth(Label());
	// Width() is one less than the pixels covered, hence the + 1: an inside from 2 to 62 has 61
	// pixels, so a 41 pixel label starts at 2 + 20 / 2 = 12.
	float x = std::floor(inside.left + (inside.Width() + 1 - width) / 2.0f);
	float y = ControlLook::Baseline(this, inside);
	if (fPressed) {
		x += 1;
		y += 1;
	}
	SetHighColor(IsEnabled() ? ControlLook::kText : ControlLook::kDisabledText);
	SetLowColor(fPressed ? ControlLook::kButtonPressed : ControlLook::kButtonFace);
	DrawString(Label(), BPoint(x, y));
	// The outline alone is a thin change of colour; the line under the
	// label is what the eye finds when the keys move on.
	if (IsFocusShown() && IsEnabled() && width > 0)
		ControlLook::DrawFocusLine(this, x, x + width - 1, std::min(y + 2, inside.bottom - 1));
}

void BButton::SetPressed(bool pressed)
{
	if (pressed == fPressed)
		return;
	fPressed = pressed;
	Invalidate();
}

void BButton::MouseDown(BPoint where)
{
	if (!IsEnabled())
		return;
	fTracking = true;
	SetPressed(true);
	// Follow the pointer outside the button until the button is released.
	SetMouseEventMask(B_POINTER_EVENTS, 0);
}

void BButton::MouseMoved(BPoint where, uint32 transit, const BMessage* dragged)
{
	if (fTracking)
		SetPressed(Bounds().Contains(where));
	BControl::MouseMoved(where, transit, dragged);
}

void BButton::MouseUp(BPoint where)
{
	// A release counts only if the press began on this button while it was enabled.
	if (!fTracking)
		return;
	fTracking = false;
	bool inside = Bounds().Contains(where);
	SetPressed(false);
	// The button may have been disabled while it was held down, so this is checked again.
	if (inside && IsEnabled())
		Invoke();
}

void BButton::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER) && IsEnabled()) {
		Invoke();
		return;
	}
	BControl::KeyDown(bytes, numBytes);
}

void BButton::GetPreferredSize(float* width, float* height)
{
	float extra = fDefault ? 2 : 0;
	if (width != nullptr) {
		// A label 40.3 wide gives 41 + 24 = 65 pixels, returned as 64 because a frame's width is
		// its right edge less its left; a very short label ends at 49.
		float w = std::ceil(StringWidth(Label())) + 2 * kSidePadding + extra;
		*width = std::max(w, kMinimumWidth) - 1;
	}
	if (height != nullptr)
		*height = ControlLook::LineHeight(this) + 10 + extra - 1;
}

void BButton::ResizeToPreferred()
{
	float width;
	float height;
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
}

void BButton::MakeDefault(bool isDefault)
{
	if (isDefault == fDefault)
		return;
	fDefault = isDefault;
	Invalidate();
}
