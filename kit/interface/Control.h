#pragma once
// A view the user acts on, with a label and a value, that sends its message
// to its target (its window unless told otherwise) when invoked.

#include "Invoker.h"
#include "String.h"
#include "View.h"

enum : int32 {
	B_CONTROL_OFF = 0,
	B_CONTROL_ON = 1,
};

class BControl : public BView, public BInvoker {
public:
	// Takes ownership of message (may be null).
	BControl(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode, uint32 flags);
	~BControl() override;

	void AttachedToWindow() override;
	void WindowActivated(bool active) override;
	void MakeFocus(bool focus = true) override;

	virtual void SetLabel(const char* label);
	const char* Label() const { return fLabel.String(); }

	virtual void SetValue(int32 value);
	int32 Value() const { return fValue; }

	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const { return fEnabled; }

	// Sends a copy of the message with "when" (int64, microseconds) and
	// "source" (pointer to this control) added.
	status_t Invoke(BMessage* message = nullptr) override;

protected:
	// Whether the focus mark is to be drawn: focused in the active window.
	bool IsFocusShown() const;

private:
	BString fLabel;
	int32 fValue = 0;
	bool fEnabled = true;
};
