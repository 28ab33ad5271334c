#include "ZToolTipStringView.h"

#include <Application.h>
#include <Message.h>
#include <MessageCodes.h>
#include <Window.h>

ZToolTipStringView::ZToolTipStringView(BRect frame, const char* name, const char* text,
	uint32 resizingMode, uint32 flags)
	: BStringView(frame, name, text, resizingMode, flags)
{
}

ZToolTipStringView::~ZToolTipStringView()
{
	WithdrawTip();
}

void ZToolTipStringView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	BWindow* window = Window();
	bool inside = Bounds().Contains(where) && window && window->IsActive();
	if (inside && !fTipShown) {
		// Measured at every movement: the text may have changed meanwhile.
		if (StringWidth(Text()) > Bounds().Width())
			RequestTip(where);
	} else if (!inside && fTipShown) {
		WithdrawTip();
	}
	BStringView::MouseMoved(where, transit, dragMessage);
}

void ZToolTipStringView::WindowActivated(bool active)
{
	if (!active)
		WithdrawTip();
	BStringView::WindowActivated(active);
}

void ZToolTipStringView::RequestTip(BPoint where)
{
	if (!be_app)
		return;
	BMessage request(TOOL_TIP_START);
	if (request.AddPoint("start", ConvertToScreen(where)) != B_OK
		|| request.AddRect("bounds", ConvertToScreen(Bounds())) != B_OK
		|| request.AddString("string", Text()) != B_OK)
		return;
	// Only a request that went out is outstanding: a failed one is tried
	// again at the next movement.
	fTipShown = be_app->PostMessage(&request) == B_OK;
}

void ZToolTipStringView::WithdrawTip()
{
	if (!fTipShown)
		return;
	fTipShown = false;
	if (be_app)
		be_app->PostMessage(TOOL_TIP_STOP);
}
