#include "CadrelleApplication.h"

#include "CadrelleWindow.h"

namespace {

const char kSignature[] = "application/x-vnd.zelvarin-Cadrelle";

} // namespace

CadrelleApplication::CadrelleApplication()
	: BApplication(kSignature),
	  fToolTip(nullptr)
{
	// FIXME: create the tooltip window here once the tooltip facility exists.
}

void CadrelleApplication::MessageReceived(BMessage* message)
{
	// FIXME: TOOL_TIP_START, TOOL_TIP_STOP and B_SOME_APP_ACTIVATED go to the
	// tooltip window once it exists; until then they take the default path.
	BApplication::MessageReceived(message);
}

void CadrelleApplication::ReadyToRun()
{
	// The window deletes itself when it quits; nothing keeps a pointer to it.
	CadrelleWindow* window = new CadrelleWindow;
	window->Show();
}
