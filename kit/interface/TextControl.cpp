/*
 * Pairs a label, drawn by the control itself, with a child text view that holds the text and does
 * the editing. The divider and the bounds give the field's frame, and the child is laid out inside
 * it when the control is attached, resized or given a new divider. Focus and the enabled state are
 * passed down to the child, which calls back through Commit when the user finishes an edit.
 */
#include "TextControl.h"

#include <cmath>

#include "ControlLook.h"
#include "TextInput.h"
#include "Window.h"

namespace {

constexpr float kLabelGap = 6;

} // namespace

BTextControl::BTextControl(BRect frame, const char* name, const char* label, const char* text,
	BMessage* message, uint32 resizingMode, uint32 flags)
	// The field, not the control, takes the focus by the keyboard.
	: BControl(frame, name, label, message, resizingMode,
		  (flags | B_WILL_DRAW | B_FRAME_EVENTS) & ~uint32(B_NAVIGABLE)),
	  fDivider(0)
{
	SetViewColor(ControlLook::kPanel);
	SetLowColor(ControlLook::kPanel);
	// Without a label the divider stays 0 and the field begins at the control's left edge.
	if (label != nullptr && label[0] != '\0')
		fDivider = std::ceil(StringWidth(label)) + kLabelGap;
	fText = new TextInput(FieldFrame().InsetByCopy(2, 2), "_input_", this);
	fText->SetText(text);
	AddChild(fText);
}

BTextControl::~BTextControl() = default;

BTextView* BTextControl::TextView() const
{
	return fText;
}

// Clearing the flag drops an earlier edit by the user, so that losing the focus later does not
// commit a text the program set.
void BTextControl::SetText(const char* text)
{
	fText->SetText(text);
	fText->ClearChanged();
}

const char* BTextControl::Text() const
{
	return fText->Text();
}

// Centres the field vertically: a line height of 14 makes it 20 rows high, and in bounds of 30
// rows it takes rows 5 to 24. A control too low for that gets the field cut to its bounds.
BRect BTextControl::FieldFrame()
{
	BRect bounds = Bounds();
	float height = ControlLook::LineHeight(this) + 6;
	float top = std::floor(bounds.top + (bounds.Height() + 1 - height) / 2.0f);
	top = std::max(top, bounds.top);
	BRect field(bounds.left + fDivider, top, bounds.right, top + height - 1);
	if (field.bottom > bounds.bottom)
		field.bottom = bounds.bottom;
	return field;
}

void BTextControl::LayoutField()
{
	// The two pixels left free on each side hold the sunken frame, which Draw paints.
	BRect inside = FieldFrame().InsetByCopy(2, 2);
	fText->MoveTo(inside.LeftTop());
	fText->ResizeTo(inside.Width(), inside.Height());
	BRect textRect = fText->Bounds();
	textRect.InsetBy(2, 0);
	fText->SetTextRect(textRect);
}

void BTextControl::SetDivider(float divider)
{
	fDivider = std::max(0.0f, divider);
	LayoutField();
	Invalidate();
}

void BTextControl::SetLabel(const char* label)
{
	BControl::SetLabel(label);
}

void BTextControl::SetEnabled(bool enabled)
{
	BControl::SetEnabled(enabled);
	fText->MakeEditable(enabled);
	fText->MakeSelectable(enabled);
	// Without B_NAVIGABLE a disabled field is passed over when Tab moves the focus.
	fText->SetFlags(enabled ? fText->Flags() | B_NAVIGABLE : fText->Flags() & ~uint32(B_NAVIGABLE));
}

void BTextControl::MakeFocus(bool focus)
{
	fText->MakeFocus(focus);
}

void BTextControl::AttachedToWindow()
{
	BControl::AttachedToWindow();
	if (Parent() != nullptr) {
		SetViewColor(Parent()->ViewColor());
		SetLowColor(Parent()->ViewColor());
	}
	LayoutField();
}

void BTextControl::Draw(BRect)
{
	BRect bounds = Bounds();
	SetHighColor(ViewColor());
	FillRect(bounds);
	BRect field = FieldFrame();
	bool focused = fText->IsFocus() && Window() != nullptr && Window()->IsActive();
	ControlLook::DrawSunkenFrame(this, field, focused);
	if (Label() != nullptr && Label()[0] != '\0') {
		SetHighColor(IsEnabled() ? ControlLook::kText : ControlLook::kDisabledText);
		SetLowColor(ViewColor());
		DrawString(Label(), BPoint(bounds.left, ControlLook::Baseline(this, field)));
	}
}

void BTextControl::FrameResized(float width, float height)
{
	LayoutField();
	Invalidate();
	BControl::FrameResized(width, height);
}

void BTextControl::MouseDown(BPoint where)
{
	// A click on the label or the frame puts the caret in the field.
	if (IsEnabled())
		fText->MakeFocus(true);
}

void BTextControl::GetPreferredSize(float* width, float* height)
{
	if (width != nullptr)
		*width = fDivider + std::ceil(StringWidth("0")) * 10 + 8;
	if (height != nullptr)
		*height = ControlLook::LineHeight(this) + 6 - 1;
}

void BTextControl::Commit()
{
	// Cleared before the message goes out, so that a loss of focus after this finds nothing left
	// to commit.
	fText->ClearChanged();
	Invoke();
}
