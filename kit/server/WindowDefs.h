#pragma once
// Looks, feels and flags of windows. They are shared by the display server,
// which stacks and decorates windows by them, and BWindow, which takes them.

#include "SupportDefs.h"

enum window_look : uint32 {
	B_BORDERED_WINDOW_LOOK = 20,
	B_NO_BORDER_WINDOW_LOOK = 19,
	B_TITLED_WINDOW_LOOK = 1,
	B_DOCUMENT_WINDOW_LOOK = 11,
	B_MODAL_WINDOW_LOOK = 3,
	B_FLOATING_WINDOW_LOOK = 7,
};

enum window_feel : uint32 {
	B_NORMAL_WINDOW_FEEL = 0,
	B_MODAL_SUBSET_WINDOW_FEEL = 2,
	B_MODAL_APP_WINDOW_FEEL = 1,
	B_MODAL_ALL_WINDOW_FEEL = 3,
	B_FLOATING_SUBSET_WINDOW_FEEL = 5,
	B_FLOATING_APP_WINDOW_FEEL = 4,
	B_FLOATING_ALL_WINDOW_FEEL = 6,
};

enum window_type : uint32 {
	B_UNTYPED_WINDOW = 0,
	B_TITLED_WINDOW = 1,
	B_MODAL_WINDOW = 3,
	B_DOCUMENT_WINDOW = 11,
	B_BORDERED_WINDOW = 20,
	B_FLOATING_WINDOW = 21,
};

enum : uint32 {
	B_NOT_MOVABLE = 0x00000001,
	B_NOT_CLOSABLE = 0x00000020,
	B_NOT_ZOOMABLE = 0x00000040,
	B_NOT_MINIMIZABLE = 0x00004000,
	B_NOT_RESIZABLE = 0x00000002,
	B_NOT_H_RESIZABLE = 0x00000004,
	B_NOT_V_RESIZABLE = 0x00000008,
	B_AVOID_FRONT = 0x00000080,
	B_AVOID_FOCUS = 0x00002000,
	B_WILL_ACCEPT_FIRST_CLICK = 0x00000010,
	B_OUTLINE_RESIZE = 0x00001000,
	B_NO_WORKSPACE_ACTIVATION = 0x00000100,
	B_NOT_ANCHORED_ON_ACTIVATE = 0x00020000,
	B_ASYNCHRONOUS_CONTROLS = 0x00080000,
	B_QUIT_ON_WINDOW_CLOSE = 0x00100000,
	B_AUTO_UPDATE_SIZE_LIMITS = 0x00200000,
};

// The kit's own feel for the window of an open pop-up menu. Such a window
// stacks above every other, never takes the activation (the window that
// opened it stays active, its focus ring and caret drawn), and while it
// shows it gets the keyboard. A press outside it, or a change of the active
// window, dismisses it: the server sends it kMenuWindowDismissed.
constexpr window_feel kMenuWindowFeel = window_feel(1024);
constexpr uint32 kMenuWindowDismissed = four_char_code("mwds");

#define B_CURRENT_WORKSPACE 0
#define B_ALL_WORKSPACES 0xffffffff

inline bool is_modal_feel(window_feel feel)
{
	return feel == B_MODAL_APP_WINDOW_FEEL || feel == B_MODAL_SUBSET_WINDOW_FEEL
		|| feel == B_MODAL_ALL_WINDOW_FEEL;
}

inline bool is_floating_feel(window_feel feel)
{
	return feel == B_FLOATING_APP_WINDOW_FEEL || feel == B_FLOATING_SUBSET_WINDOW_FEEL
		|| feel == B_FLOATING_ALL_WINDOW_FEEL;
}

// Windows that never take the focus: tooltips, menus and the like.
inline bool never_focused(window_look look, window_feel feel, uint32 flags)
{
	return (flags & B_AVOID_FOCUS) != 0 || feel == kMenuWindowFeel
		|| (look == B_NO_BORDER_WINDOW_LOOK && is_floating_feel(feel));
}

// Stacking layer: higher layers are always above lower ones.
inline int32 window_layer(window_feel feel)
{
	if (feel == kMenuWindowFeel)
		return 4;
	if (feel == B_FLOATING_ALL_WINDOW_FEEL)
		return 3;
	if (is_modal_feel(feel))
		return 2;
	if (is_floating_feel(feel))
		return 1;
	return 0;
}
