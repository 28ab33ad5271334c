#include "CadrelleWindow.h"

namespace {

// The content is 200 by 300 at (100, 100): the rectangle includes both edges.
const BRect kWindowFrame(100, 100, 300, 400);
const char kWindowTitle[] = "Cadrelle";

} // namespace

CadrelleWindow::CadrelleWindow()
	: BWindow(kWindowFrame, kWindowTitle, B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
		  B_ASYNCHRONOUS_CONTROLS | B_QUIT_ON_WINDOW_CLOSE, B_CURRENT_WORKSPACE)
{
	fDecomposer = nullptr;
	InitContent();
}

void CadrelleWindow::MessageReceived(BMessage* message)
{
	// FIXME: the main window's own codes are handled once its views exist.
	BWindow::MessageReceived(message);
}

void CadrelleWindow::InitContent()
{
	// FIXME: the views of the work and option columns are built here.
}
