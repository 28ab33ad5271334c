#pragma once
// The server's record of one window: what the window asked for, what the
// user made of it, and the last pixels the window presented. The server
// keeps two: the registry's (no pixels), guarded by its lock, and the
// native side's, which the server's thread hands to the backend with only
// that window's own lock held.

#include <memory>
#include <string>
#include <vector>

#include "Rect.h"
#include "WindowDefs.h"

class ServerWindowClient;

struct ServerWindow {
	int32 token = 0;
	ServerWindowClient* client = nullptr;
	std::string title;
	BRect frame;                // content, screen coordinates, both edges included
	window_look look = B_TITLED_WINDOW_LOOK;
	window_feel feel = B_NORMAL_WINDOW_FEEL;
	uint32 flags = 0;
	bool visible = false;
	// The window this one is a dialog of (an alert's, the window that
	// raised it): the window manager keeps it over that one. 0 for none.
	int32 owner = 0;

	// The last presented content, 32-bit B_RGB32 pixels, width x height.
	int32 width = 0;
	int32 height = 0;
	std::vector<uint32> pixels;

	void* native = nullptr;     // the backend's own handle

	int32 PixelWidth() const { return frame.IntegerWidth() + 1; }
	int32 PixelHeight() const { return frame.IntegerHeight() + 1; }
	// An open pop-up menu: it gets the keys while the active window keeps
	// the activation.
	bool IsMenu() const { return feel == kMenuWindowFeel; }
	bool NeverFocused() const { return never_focused(look, feel, flags); }
};
