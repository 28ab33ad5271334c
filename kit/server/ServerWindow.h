#pragma once
// The server's record of one window: what the window asked for, what the
// user made of it, and the last pixels the window presented. Owned and
// guarded by the DisplayServer; backends read it on the server's thread.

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
	// Windows that must never take the focus: tooltips, menus and the like.
	bool NeverFocused() const
	{
		return (flags & B_AVOID_FOCUS) != 0 || IsMenu()
			|| (look == B_NO_BORDER_WINDOW_LOOK && is_floating_feel(feel));
	}
	// Stacking layer: higher layers are always above lower ones.
	int32 Layer() const
	{
		if (IsMenu())
			return 4;
		if (feel == B_FLOATING_ALL_WINDOW_FEEL)
			return 3;
		if (is_modal_feel(feel))
			return 2;
		if (is_floating_feel(feel))
			return 1;
		return 0;
	}
};
