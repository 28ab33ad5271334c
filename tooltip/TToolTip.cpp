#include "TToolTip.h"

#include <Message.h>

#include "MessageCodes.h"
#include "TToolTipView.h"

TToolTip::TToolTip(const tool_tip_settings* settings)
	: BWindow(BRect(0, 0, 10, 10), "tool_tip", B_NO_BORDER_WINDOW_LOOK,
		  B_FLOATING_ALL_WINDOW_FEEL, B_AVOID_FRONT, B_CURRENT_WORKSPACE),
	  fView(new TToolTipView(settings))
{
	// Attaching the view starts its thread, whose passes fail to lock the
	// window until Run lets the window go.
	AddChild(fView);
	Run();
}

TToolTip::~TToolTip()
{
}

void TToolTip::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case TOOL_TIP_START:
		case B_SOME_APP_ACTIVATED:
		case TOOL_TIP_STOP:
			PostMessage(message, fView, nullptr);
			break;
		default:
			BWindow::MessageReceived(message);
			break;
	}
}

void TToolTip::GetSettings(tool_tip_settings* settings)
{
	fView->GetSettings(settings);
}

void TToolTip::SetSettings(const tool_tip_settings* settings)
{
	fView->SetSettings(settings);
}
