#pragma once
// What other X11 clients and the X server itself can do to the program's
// windows behind SDL's back: destroy one outright (xdotool windowclose),
// kill the program's connection (xkill), or go away. The first is a close
// of that window; the second ends the program as closing its windows does;
// the last ends it with status 1 and one line that says so. No X error is
// printed for any of them.
//
// Xlib's error handlers are the process's: there is one watch. It is told
// of windows on the display server's thread; errors may come on any.

#include <X11/Xlib.h>

#include <SupportDefs.h>

class X11Watch {
public:
	// Takes over Xlib's error handlers, passing on errors that are not about
	// the program's windows that are gone to the handler that was there.
	static void Start();

	// A window of the program, known by the server's token.
	static void Add(Window window, int32 token);
	// The program destroys the window itself.
	static void Remove(Window window);

	// Tells of the frame a window manager put a window of the program in.
	static void Reparented(const XEvent& event);

	// The token of the window that the event says another client destroyed,
	// 0 when it says nothing of the kind.
	static int32 DestroyedFromOutside(const XEvent& event);
	// Whether another client destroyed the window, which the program has
	// not destroyed yet itself.
	static bool DestroyedByOther(Window window);
};
