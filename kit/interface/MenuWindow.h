#pragma once
// The window in which a menu field's menu is shown. It holds a copy of the
// menu (labels, marks, enabled states) so that its own thread never touches
// the field's menu, and reports the chosen row back to the field by message.
// It closes when a row is chosen, on Escape, and when it loses the focus
// (a click anywhere else).

#include "Messenger.h"
#include "Window.h"

class BMenu;

enum : uint32 {
	// To the field: "index" (int32), the row chosen, or -1.
	kMenuWindowClosed = four_char_code("mwcl"),
};

class MenuWindow : public BWindow {
public:
	// frame: screen coordinates; copy: the menu to show (taken over);
	// highlight: the row lit first.
	MenuWindow(BRect frame, BMenu* copy, int32 highlight, BMessenger field);

	void WindowActivated(bool active) override;

private:
	void Close(int32 index);

	BMenu* fMenu;
	BMessenger fField;
	bool fClosed = false;
};
