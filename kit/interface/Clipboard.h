#pragma once
// The desktop clipboard's text, as the text views use it. It goes through
// the display server to the desktop's clipboard; where the display has none
// (the headless one), the text is kept in the process, so that cut, copy
// and paste still work between the program's own fields.

#include "String.h"
#include "SupportDefs.h"

class BClipboard {
public:
	// Any thread.
	static status_t SetText(const char* text);
	// B_OK with the text, B_NAME_NOT_FOUND when the clipboard holds none.
	static status_t GetText(BString* text);
};
