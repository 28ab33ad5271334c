#pragma once
// What a drag source over one of the program's windows offers, asked while
// it drags: the files of its text/uri-list. SDL asks for the list only at
// the drop, and takes any answer on its own connection for the drop itself,
// so the list is asked for on a connection of its own. On the display
// server's thread only.

#include <X11/Xlib.h>

#include <string>
#include <vector>

class XdndList {
public:
	// The paths of the source's list, asked for at the time the source gave
	// (its XdndPosition's); false when the source does not answer in a
	// moment, or offers no files.
	static bool Fetch(Display* display, Time time, std::vector<std::string>* paths);
	// Closes the connection of its own.
	static void Close();
};
