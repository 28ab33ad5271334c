#pragma once
// The window in which a menu field's menu is shown. It holds a copy of the
// menu (labels, marks, enabled states) so that its own thread never touches
// the field's menu, and reports the chosen row back to the field by message.
// It closes when a row is chosen, on Escape, and when the server dismisses
// it (a press anywhere else, or another window became active). It never
// takes the activation: the field's window stays active while the menu
// gets the keys.

#include "Messenger.h"
#include "Window.h"

class BMenu;

enum : uint32 {
	// To the field: "index" (int32), the row chosen, or -1.
	kMenuWindowClosed = four_char_code("mwcl"),
	// To the menu window: the button that opened the menu is still held
	// (or just released) at "screen_where" (point); "released" (bool);
	// on release, "held" (int64): microseconds from press to release.
	kMenuWindowTrack = four_char_code("mwtr"),
};

class MenuWindow : public BWindow {
public:
	// frame: screen coordinates; copy: the menu to show (taken over);
	// highlight: the row lit first.
	MenuWindow(BRect frame, BMenu* copy, int32 highlight, BMessenger field);

	void MessageReceived(BMessage* message) override;

private:
	void Close(int32 index);
	void Track(BPoint screenWhere, bool released, bigtime_t held);

	BMenu* fMenu;
	BMessenger fField;
	bool fClosed = false;
	// The press that opened the menu: a release on another row than the
	// one it started on, or after holding, chooses; a quick click leaves
	// the menu open for a second click.
	int32 fStartRow = -2;
	bool fMoved = false;
};
