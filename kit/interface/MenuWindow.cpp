/*
 * Shows the copied menu in a borderless window and turns whatever ends it into one reply to the
 * field. Rows chosen in the menu arrive through the chooser, which calls Close with the row; a
 * dismissal calls Close with -1.
 */
#include "MenuWindow.h"

#include "Menu.h"
#include "AppDefs.h"
#include "InterfaceDefs.h"
#include "Message.h"

namespace {

// Holding the button this long and releasing on the first row still
// chooses it.
constexpr bigtime_t kHoldToChoose = 400000;

} // namespace

MenuWindow::MenuWindow(BRect frame, BMenu* copy, int32 highlight, BMessenger field)
	: BWindow(frame, "menu", B_NO_BORDER_WINDOW_LOOK, kMenuWindowFeel,
		  B_NOT_MOVABLE | B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE
			  | B_NOT_CLOSABLE | B_WILL_ACCEPT_FIRST_CLICK),
	  fMenu(copy),
	  fField(field)
{
	fMenu->MoveTo(0, 0);
	fMenu->ResizeTo(frame.Width(), frame.Height());
	fMenu->SetResizingMode(B_FOLLOW_ALL);
	fMenu->SetHighlight(highlight);
	fMenu->SetChooser([this](int32 index) { Close(index); });
	AddChild(fMenu);
	fMenu->MakeFocus(true);
}

void MenuWindow::MessageReceived(BMessage* message)
{
	if (message->what == kMenuWindowDismissed) {
		Close(-1);
		return;
	}
	if (message->what == kMenuWindowTrack) {
		BPoint where;
		bool released = false;
		if (message->FindPoint("screen_where", &where) == B_OK) {
			message->FindBool("released", &released);
			bigtime_t held = 0;
			message->FindInt64("held", &held);
			Track(where, released, held);
		}
		return;
	}
	BWindow::MessageReceived(message);
}

void MenuWindow::Track(BPoint screenWhere, bool released, bigtime_t held)
{
	if (fClosed)
		return;
	int32 row = fMenu->RowUnder(fMenu->ConvertFromScreen(screenWhere));
	// The first track message records the starting row. -2 means none has come yet, since -1
	// already stands for a point outside the rows.
	if (fStartRow == -2)
		fStartRow = row;
	else if (row != fStartRow)
		fMoved = true;
	if (row >= 0 || fMoved)
		fMenu->SetHighlight(row);
	// A release after 150000 microseconds on the starting row chooses nothing; after 400000, or
	// once the pointer has changed rows, it chooses.
	if (released && row >= 0 && (fMoved || held >= kHoldToChoose))
		fMenu->ChooseRow(row);
}

void MenuWindow::Close(int32 index)
{
	// The field gets one reply, however many events try to close the window.
	if (fClosed)
		return;
	fClosed = true;
	BMessage closed(kMenuWindowClosed);
	closed.AddInt32("index", index);
	fField.SendMessage(&closed);
	PostMessage(B_QUIT_REQUESTED);
}
