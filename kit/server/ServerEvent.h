#pragma once
// What the display server tells a window: input, drops, and changes that the
// user or the window manager made. Points are in screen coordinates; the
// window turns them into its own.

#include <string>
#include <vector>

#include "Rect.h"
#include "SupportDefs.h"

enum server_event_type : uint32 {
	kServerPointerMoved,
	kServerButtonDown,
	kServerButtonUp,
	kServerWheel,
	kServerKeyDown,
	kServerKeyUp,
	kServerDrop,
	// Files dragged over the window, not dropped yet: the window answers
	// with DisplayServer::AnswerDragOver whether it would take them there.
	kServerDragOver,
	kServerCloseRequested,
	kServerActivated,
	kServerFrameChanged,
	kServerModifiersChanged,
	// To an open menu's window: a press outside it, or the active window
	// changed; the menu closes.
	kServerMenuDismissed,
};

struct ServerEvent {
	server_event_type type = kServerPointerMoved;
	int32 window = 0;           // the server's token of the target window
	bigtime_t when = 0;
	BPoint where;               // the pointer, screen coordinates
	uint32 buttons = 0;         // pressed buttons after the event
	int32 clicks = 1;           // 2 for a double click
	uint32 modifiers = 0;
	bool outside = false;       // pointer moved: the pointer has left the window
	float wheelX = 0;
	float wheelY = 0;
	std::string bytes;          // keys: the UTF-8 text the key produces
	int32 key = 0;              // keys: the physical key (scancode)
	int32 repeat = 0;           // keys: auto-repeat count
	std::vector<std::string> paths;  // drops and drags: absolute paths, in order
	BRect frame;                // frame changes and activation: the content frame
	bool active = false;        // activation
	bool moved = false;         // frame changes
	bool resized = false;
};
