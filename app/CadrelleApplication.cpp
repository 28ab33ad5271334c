/*
 * Sorts the application's messages: tooltip codes go to the tooltip window's queue, the rest to
 * the base class.
 */
#include "CadrelleApplication.h"

#include <Message.h>

#include "CadrelleWindow.h"
#include "MessageCodes.h"
#include "TToolTip.h"

namespace {

const char kSignature[] = "application/x-vnd.zelvarin-Cadrelle";

} // namespace

CadrelleApplication::CadrelleApplication()
	: BApplication(kSignature),
	  fToolTip(new TToolTip(nullptr))
{
}

void CadrelleApplication::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case TOOL_TIP_START:
		case B_SOME_APP_ACTIVATED:
		case TOOL_TIP_STOP:
			// Only queued here; the tooltip window handles it later in its own thread.
			fToolTip->PostMessage(message);
			break;
		default:
			BApplication::MessageReceived(message);
			break;
	}
}

void CadrelleApplication::ReadyToRun()
{
	// The window deletes itself when it quits; nothing keeps a pointer to it.
	CadrelleWindow* window = new CadrelleWindow;
	// The first Show() also starts the window's message loop.
	window->Show();
}
