#include "MenuWindow.h"

#include "Menu.h"
#include "AppDefs.h"
#include "Message.h"

MenuWindow::MenuWindow(BRect frame, BMenu* copy, int32 highlight, BMessenger field)
	: BWindow(frame, "menu", B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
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

void MenuWindow::WindowActivated(bool active)
{
	BWindow::WindowActivated(active);
	if (!active)
		Close(-1);
}

void MenuWindow::Close(int32 index)
{
	if (fClosed)
		return;
	fClosed = true;
	BMessage closed(kMenuWindowClosed);
	closed.AddInt32("index", index);
	fField.SendMessage(&closed);
	PostMessage(B_QUIT_REQUESTED);
}
