#pragma once
// A one-line text that asks the application for a tooltip with its whole
// text while the pointer rests on it in the active window and the text is
// wider than the line (TOOL_TIP_START, with "start", "bounds" and "string"
// in screen coordinates), and withdraws the request (TOOL_TIP_STOP) when
// the pointer leaves, the window stops being active, or the view goes
// while a request is outstanding.

#include <StringView.h>

class ZToolTipStringView : public BStringView {
public:
	ZToolTipStringView(BRect frame, const char* name, const char* text, uint32 resizingMode,
		uint32 flags);
	~ZToolTipStringView() override;

	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	// A window that loses the focus sees no more pointer movements for a
	// while: its request is withdrawn at once rather than at the next one.
	void WindowActivated(bool active) override;

private:
	void RequestTip(BPoint where);
	void WithdrawTip();

	bool fTipShown = false;
};
