#pragma once
// A backend of the display server is one table of operations. The server
// calls every entry on its own thread, except wake, which any thread may
// call. Entries marked optional may be null; the server then does without.

#include <string>
#include <vector>

#include "Rect.h"
#include "ServerEvent.h"
#include "SupportDefs.h"

class DisplayServer;
struct ServerWindow;

struct BackendOps {
	const char* name;

	// Opens the backend; on failure says why in *why.
	status_t (*open)(DisplayServer* server, std::string* why);
	void (*close)();

	// Native windows. create gives the window's native handle to keep in
	// window->native (it may stay null for a backend without native windows).
	status_t (*create_window)(ServerWindow* window);                 // optional
	void (*destroy_window)(ServerWindow* window);                    // optional
	// Untitled windows with a title bar are named after the application
	// (DisplayServer::ApplicationName), as desktops name untitled dialogs.
	void (*set_title)(ServerWindow* window);                         // optional
	void (*set_frame)(ServerWindow* window);                         // optional
	void (*set_visible)(ServerWindow* window, bool activate);        // optional
	void (*raise)(ServerWindow* window, bool activate);              // optional
	// Makes the window a dialog of window->owner, before it is first shown.
	void (*set_owner)(ServerWindow* window);                         // optional
	// Tells the source of the drag over the window (the token's) whether a
	// drop there would be taken. Ignored once that drag left the window.
	void (*answer_drag)(int32 token, bool accept);                   // optional
	// Shows the given rectangles (window coordinates, none empty) of
	// window->pixels.
	void (*present)(ServerWindow* window, const std::vector<BRect>& rects); // optional

	BRect (*screen_frame)();
	// Asks the native side for the pointer; false when it cannot tell.
	bool (*query_pointer)(BPoint* where, uint32* buttons);           // optional

	// Waits at most timeout microseconds for native events and hands them to
	// the server (DisplayServer::HandleBackendEvent). Without a pump the
	// server waits on its own queue.
	void (*pump)(bigtime_t timeout);                                 // optional
	// Ends a pump's wait early. Any thread.
	void (*wake)();                                                  // optional

	// The desktop's clipboard text. get gives false when the clipboard holds
	// no text.
	bool (*get_clipboard_text)(std::string* text);                   // optional
	void (*set_clipboard_text)(const std::string& text);             // optional

	// How much larger than at 96 dots per inch the desktop wants its text:
	// 2 on a screen set to 192 dpi or twice the size. Asked once, after
	// open; without it the text keeps its 96-dpi size.
	float (*desktop_scale)();                                         // optional
};

// The backends compiled in.
const BackendOps* sdl_backend_ops();
const BackendOps* headless_backend_ops();
