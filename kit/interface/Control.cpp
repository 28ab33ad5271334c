/*
 * Holds a control's label, value and enabled state, redraws it when they change and sends its
 * message on Invoke(). Attaching to a window supplies a default target. Changes of focus and of
 * window activation both cause a redraw, because the focus mark depends on both.
 */
#include "Control.h"

#include "Message.h"
#include "OS.h"
#include "Window.h"

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags),
	  BInvoker(message, nullptr),
	  fLabel(label != nullptr ? label : "")
{
}

BControl::~BControl() = default;

void BControl::AttachedToWindow()
{
	BView::AttachedToWindow();
	// A valid target set before attaching is kept.
	if (!Messenger().IsValid())
		SetTarget(Window());
}

void BControl::WindowActivated(bool active)
{
	BView::WindowActivated(active);
	if (IsFocus())
		Invalidate();
}

void BControl::MakeFocus(bool focus)
{
	// The window takes the focus away before it tells the view, so losing
	// it is never skipped.
	if (focus && IsFocus())
		return;
	BView::MakeFocus(focus);
	Invalidate();
}

void BControl::SetLabel(const char* label)
{
	fLabel = label != nullptr ? label : "";
	Invalidate();
}

void BControl::SetValue(int32 value)
{
	if (value == fValue)
		return;
	fValue = value;
	Invalidate();
}

void BControl::SetEnabled(bool enabled)
{
	if (enabled == fEnabled)
		return;
	fEnabled = enabled;
	if (!enabled && IsFocus())
		MakeFocus(false);
	Invalidate();
}

status_t BControl::Invoke(BMessage* message)
{
	if (message == nullptr)
		message = Message();
	if (message == nullptr)
		return B_BAD_VALUE;
	// The fields go into a copy; added to the control's own message, they would pile up with each
	// call.
	BMessage copy(*message);
	copy.AddInt64("when", system_time());
	copy.AddPointer("source", this);
	return BInvoker::Invoke(&copy);
}

bool BControl::IsFocusShown() const
{
	return IsFocus() && Window() != nullptr && Window()->IsActive();
}
