#pragma once
// The desktop clipboard's text, as the text views use it. The display
// server can connect the clipboard to the desktop's (SetDesktopHooks); until
// it does, or when the desktop has none, the text is kept in the process so
// that cut, copy and paste still work between the program's own fields.

#include <mutex>
#include <string>

#include "String.h"
#include "SupportDefs.h"

class BClipboard {
public:
	// Any thread.
	static status_t SetText(const char* text);
	// B_OK with the text, B_NAME_NOT_FOUND when the clipboard holds none.
	static status_t GetText(BString* text);

	// read gives true and the text when the desktop has text on its
	// clipboard; write puts text there. Either may be null.
	typedef bool (*read_hook)(std::string* text);
	typedef void (*write_hook)(const std::string& text);
	static void SetDesktopHooks(read_hook read, write_hook write);
};
