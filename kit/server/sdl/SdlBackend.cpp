// Real windows through SDL2, X11 first. Every SDL call is made on the
// display server's thread, except SDL_PushEvent, which SDL allows anywhere
// and which wakes the server from its wait.

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Backend.h"
#include "DisplayServer.h"
#include "OS.h"
#include "DesktopScale.h"
#include "ServerWindow.h"
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>

#include "X11Watch.h"
#include "XdndList.h"
#endif

namespace {

struct SdlWindow {
	SDL_Window* window = nullptr;
	Uint32 id = 0;
	unsigned long x11Window = 0;
#if defined(SDL_VIDEO_DRIVER_X11)
	Display* x11Display = nullptr;
#endif
	// A size or position the server asked for: the window manager's echo
	// of it is not the user's doing.
	int expectedWidth = -1;
	int expectedHeight = -1;
	bigtime_t expectUntil = 0;
};

DisplayServer* sServer = nullptr;
Uint32 sWakeEvent = 0;
std::map<Uint32, int32> sTokens;           // SDL window id -> server token
struct SdlWindow;
std::map<int32, SdlWindow*> sRecords;      // server token -> the native window
uint32 sButtons = 0;

#if defined(SDL_VIDEO_DRIVER_X11)
Atom sXdndPosition = 0;
Atom sXdndEnter = 0;
Atom sXdndLeave = 0;
Atom sXdndDrop = 0;
Atom sXdndStatus = 0;
Atom sXdndActionCopy = 0;
// SDL's connection to the X server, once a window has shown it.
Display* sX11Display = nullptr;
#endif

// The drag in progress, as the X11 drag source tells it.
struct DropState {
	bool active = false;
	int32 token = 0;
	bool havePoint = false;
	BPoint point;
	std::vector<std::string> paths;
} sDrop;

// What the drag source says about where the pointer is, per X11 window.
bool sDndPointKnown = false;
BPoint sDndPoint;
unsigned long sDndTarget = 0;

// The drag over one of our windows, between its XdndEnter and its leave or
// drop: who drags, and what, once asked.
struct DragOver {
	bool active = false;
	int32 token = 0;
	unsigned long source = 0;
	bool asked = false;
	std::vector<std::string> paths;
} sDrag;

int32 token_of(Uint32 windowId)
{
	auto it = sTokens.find(windowId);
	return it == sTokens.end() ? 0 : it->second;
}

SDL_Window* sdl_window_of(Uint32 windowId)
{
	return SDL_GetWindowFromID(windowId);
}

uint32 modifiers_of(Uint16 mod)
{
	uint32 result = 0;
	if (mod & KMOD_SHIFT)
		result |= 0x1;      // B_SHIFT_KEY
	if (mod & KMOD_ALT)
		result |= 0x2;      // B_COMMAND_KEY
	if (mod & KMOD_CTRL)
		result |= 0x4;      // B_CONTROL_KEY
	if (mod & KMOD_CAPS)
		result |= 0x8;      // B_CAPS_LOCK
	if (mod & KMOD_GUI)
		result |= 0x40;     // B_OPTION_KEY
	if (mod & KMOD_NUM)
		result |= 0x20;     // B_NUM_LOCK
	return result;
}

uint32 modifiers_now()
{
	return modifiers_of(Uint16(SDL_GetModState()));
}

bool is_modifier_key(SDL_Keycode key)
{
	switch (key) {
		case SDLK_LSHIFT:
		case SDLK_RSHIFT:
		case SDLK_LCTRL:
		case SDLK_RCTRL:
		case SDLK_LALT:
		case SDLK_RALT:
		case SDLK_LGUI:
		case SDLK_RGUI:
		case SDLK_CAPSLOCK:
		case SDLK_NUMLOCKCLEAR:
		case SDLK_MODE:
			return true;
		default:
			return false;
	}
}

uint32 button_bit(Uint8 button)
{
	switch (button) {
		case SDL_BUTTON_LEFT:
			return 1;
		case SDL_BUTTON_RIGHT:
			return 2;
		case SDL_BUTTON_MIDDLE:
			return 4;
		default:
			return 0;
	}
}

BPoint screen_point(Uint32 windowId, int x, int y)
{
	int wx = 0;
	int wy = 0;
	if (SDL_Window* window = sdl_window_of(windowId))
		SDL_GetWindowPosition(window, &wx, &wy);
	return BPoint(float(wx + x), float(wy + y));
}

// The bytes of keys that make no text: editing, navigation and controls.
std::string control_key_bytes(SDL_Keycode key)
{
	switch (key) {
		case SDLK_RETURN:
		case SDLK_KP_ENTER:
			return "\n";
		case SDLK_BACKSPACE:
			return "\x08";
		case SDLK_TAB:
			return "\t";
		case SDLK_ESCAPE:
			return "\x1b";
		case SDLK_LEFT:
			return "\x1c";
		case SDLK_RIGHT:
			return "\x1d";
		case SDLK_UP:
			return "\x1e";
		case SDLK_DOWN:
			return "\x1f";
		case SDLK_DELETE:
			return "\x7f";
		case SDLK_HOME:
			return "\x01";
		case SDLK_END:
			return "\x04";
		case SDLK_PAGEUP:
			return "\x0b";
		case SDLK_PAGEDOWN:
			return "\x0c";
		case SDLK_INSERT:
			return "\x05";
		default:
			if (key >= SDLK_F1 && key <= SDLK_F12)
				return "\x10";
			return std::string();
	}
}

status_t sdl_open(DisplayServer* server, std::string* why)
{
	sServer = server;
	SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
	SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
	SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
	SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
	// The server blits finished back buffers: the window system's own
	// framebuffer (XShm on X11) does that without loading an OpenGL driver.
	SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
#if defined(SDL_VIDEO_DRIVER_X11)
	// Before SDL opens the display: SDL keeps the handler it finds, calls it
	// from its own and puts it back when it closes the display, which is
	// when the last errors about a window destroyed from outside arrive.
	X11Watch::Start();
#endif
	if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
		*why = std::string("cannot open the display: ") + SDL_GetError();
		return B_NO_DISPLAY;
	}
	sWakeEvent = SDL_RegisterEvents(1);
	SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
	SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
	SDL_EventState(SDL_DROPBEGIN, SDL_ENABLE);
	SDL_EventState(SDL_DROPCOMPLETE, SDL_ENABLE);
	SDL_StartTextInput();
	return B_OK;
}

void sdl_close()
{
	SDL_StopTextInput();
	SDL_QuitSubSystem(SDL_INIT_VIDEO);
	SDL_Quit();
#if SDL_VERSION_ATLEAST(2, 0, 16)
	// SDL keeps per-thread state (its error text among it) for threads it
	// did not start until told to free it: this is the thread that opened it.
	SDL_TLSCleanup();
#endif
	sTokens.clear();
	sRecords.clear();
	sDrag = DragOver();
#if defined(SDL_VIDEO_DRIVER_X11)
	XdndList::Close();
#endif
#if defined(SDL_VIDEO_DRIVER_X11)
	sX11Display = nullptr;
#endif
}

SdlWindow* native(ServerWindow* window)
{
	return static_cast<SdlWindow*>(window->native);
}

// Whether another client destroyed the window's X window, whether or not
// its DestroyNotify has come yet. SDL does not know when it has: showing
// or hiding such a window waits for a MapNotify or UnmapNotify that never
// comes.
bool x11_window_gone(const SdlWindow* record)
{
#if defined(SDL_VIDEO_DRIVER_X11)
	if (!record->x11Display || !record->x11Window)
		return false;
	if (X11Watch::DestroyedByOther(record->x11Window))
		return true;
	XWindowAttributes attributes;
	return XGetWindowAttributes(record->x11Display, record->x11Window, &attributes) == 0;
#else
	(void)record;
	return false;
#endif
}

// What the window is called on the desktop: its title, or the application's
// name for an untitled window with a title bar (an alert), as desktops name
// untitled dialogs; window managers would call it "Unnamed Window".
std::string native_title(const ServerWindow* window)
{
	if (!window->title.empty() || window->look == B_NO_BORDER_WINDOW_LOOK
		|| window->look == B_BORDERED_WINDOW_LOOK || window->IsMenu() || window->NeverFocused())
		return window->title;
	return sServer->ApplicationName();
}

status_t sdl_create_window(ServerWindow* window)
{
	Uint32 flags = SDL_WINDOW_HIDDEN;
	bool resizable = (window->flags & B_NOT_RESIZABLE) == 0
		&& (window->flags & (B_NOT_H_RESIZABLE | B_NOT_V_RESIZABLE))
			!= (B_NOT_H_RESIZABLE | B_NOT_V_RESIZABLE);
	if (window->look == B_NO_BORDER_WINDOW_LOOK || window->look == B_BORDERED_WINDOW_LOOK)
		flags |= SDL_WINDOW_BORDERLESS;
	else if (resizable && !is_modal_feel(window->feel))
		flags |= SDL_WINDOW_RESIZABLE;
	if (window->feel == B_FLOATING_ALL_WINDOW_FEEL)
		flags |= SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR;
	// Both are override-redirect on X11: no window manager frames, places
	// or focuses them.
	if (window->IsMenu())
		flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR;
	else if (window->NeverFocused())
		flags |= SDL_WINDOW_TOOLTIP;
	// A modal window is a dialog to the window manager: framed as one, kept
	// over the window it belongs to, never in the task bar by itself.
	const bool dialog = is_modal_feel(window->feel) && !window->NeverFocused();
	if (dialog)
		SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE_DIALOG");
	SDL_Window* sdl = SDL_CreateWindow(native_title(window).c_str(), int(window->frame.left),
		int(window->frame.top), window->PixelWidth(), window->PixelHeight(), flags);
	if (dialog)
		SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "");
	if (!sdl) {
		fprintf(stderr, "cadrelle: cannot create a window: %s\n", SDL_GetError());
		return B_ERROR;
	}
	auto* record = new SdlWindow;
	record->window = sdl;
	record->id = SDL_GetWindowID(sdl);
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (SDL_GetWindowWMInfo(sdl, &info) && info.subsystem == SDL_SYSWM_X11) {
#if defined(SDL_VIDEO_DRIVER_X11)
		record->x11Window = info.info.x11.window;
		record->x11Display = info.info.x11.display;
		if (!sXdndPosition) {
			Display* display = info.info.x11.display;
			sXdndPosition = XInternAtom(display, "XdndPosition", False);
			sXdndEnter = XInternAtom(display, "XdndEnter", False);
			sXdndLeave = XInternAtom(display, "XdndLeave", False);
			sXdndDrop = XInternAtom(display, "XdndDrop", False);
			sXdndStatus = XInternAtom(display, "XdndStatus", False);
			sXdndActionCopy = XInternAtom(display, "XdndActionCopy", False);
		}
		sX11Display = info.info.x11.display;
		X11Watch::Add(record->x11Window, window->token);
		if (dialog) {
			// Before it is mapped, where the window manager reads it: the
			// window keeps input from the window it belongs to.
			Atom state = XInternAtom(record->x11Display, "_NET_WM_STATE", False);
			Atom modal = XInternAtom(record->x11Display, "_NET_WM_STATE_MODAL", False);
			if (state != None && modal != None)
				XChangeProperty(record->x11Display, record->x11Window, state, XA_ATOM, 32,
					PropModeAppend, reinterpret_cast<const unsigned char*>(&modal), 1);
		}
#endif
	}
	sTokens[record->id] = window->token;
	sRecords[window->token] = record;
	window->native = record;
	return B_OK;
}

void sdl_destroy_window(ServerWindow* window)
{
	SdlWindow* record = native(window);
	if (!record)
		return;
	sTokens.erase(record->id);
	sRecords.erase(window->token);
#if defined(SDL_VIDEO_DRIVER_X11)
	if (x11_window_gone(record)) {
		// SDL hides a window it takes for shown before it destroys it, and
		// waits for the UnmapNotify. Under a window manager a window another
		// client destroyed is taken for shown again: the X server deletes
		// the window's properties after its DestroyNotify, and SDL reads the
		// deleted _NET_WM_STATE as the window no longer hidden. The
		// UnmapNotify came before; one put back at the head of the queue
		// ends that wait at once, and if SDL does not wait, it goes where
		// events for unknown windows go.
		XEvent unmap;
		memset(&unmap, 0, sizeof unmap);
		unmap.xunmap.type = UnmapNotify;
		unmap.xunmap.display = record->x11Display;
		unmap.xunmap.event = record->x11Window;
		unmap.xunmap.window = record->x11Window;
		// Xlib's XPutBackEvent tells nothing; the queue's length does.
		const int queued = XQLength(record->x11Display);
		XPutBackEvent(record->x11Display, &unmap);
		if (XQLength(record->x11Display) <= queued)
			fprintf(stderr, "cadrelle: out of memory for an X event\n");
	}
	if (record->x11Window)
		X11Watch::Remove(record->x11Window);
#endif
	SDL_DestroyWindow(record->window);
	delete record;
	window->native = nullptr;
}

void sdl_set_title(ServerWindow* window)
{
	if (SdlWindow* record = native(window))
		SDL_SetWindowTitle(record->window, native_title(window).c_str());
}

void sdl_answer_drag(int32 token, bool accept)
{
#if defined(SDL_VIDEO_DRIVER_X11)
	auto found = sRecords.find(token);
	if (!sDrag.active || sDrag.token != token || found == sRecords.end()
		|| !found->second->x11Display)
		return;
	SdlWindow* record = found->second;
	XEvent status;
	memset(&status, 0, sizeof status);
	status.xclient.type = ClientMessage;
	status.xclient.display = record->x11Display;
	status.xclient.window = Window(sDrag.source);
	status.xclient.message_type = sXdndStatus;
	status.xclient.format = 32;
	status.xclient.data.l[0] = long(record->x11Window);
	status.xclient.data.l[1] = accept ? 1 : 0;
	// An empty rectangle: every move is to be told.
	status.xclient.data.l[2] = 0;
	status.xclient.data.l[3] = 0;
	status.xclient.data.l[4] = accept ? long(sXdndActionCopy) : long(None);
	if (XSendEvent(record->x11Display, Window(sDrag.source), False, NoEventMask, &status) == 0)
		return;
	XFlush(record->x11Display);
#else
	(void)token;
	(void)accept;
#endif
}

void sdl_set_owner(ServerWindow* window)
{
	SdlWindow* record = native(window);
	auto owner = sRecords.find(window->owner);
	if (!record || owner == sRecords.end())
		return;
	// WM_TRANSIENT_FOR on X11.
	if (SDL_SetWindowModalFor(record->window, owner->second->window) != 0)
		fprintf(stderr, "cadrelle: cannot make a window a dialog of another: %s\n",
			SDL_GetError());
}

void sdl_set_frame(ServerWindow* window)
{
	SdlWindow* record = native(window);
	if (!record)
		return;
	int width = window->PixelWidth();
	int height = window->PixelHeight();
	record->expectedWidth = width;
	record->expectedHeight = height;
	record->expectUntil = system_time() + 500000;
	SDL_SetWindowPosition(record->window, int(window->frame.left), int(window->frame.top));
	SDL_SetWindowSize(record->window, width, height);
}

void sdl_present(ServerWindow* window, const std::vector<BRect>& rects);

void sdl_set_visible(ServerWindow* window, bool activate)
{
	SdlWindow* record = native(window);
	if (!record || x11_window_gone(record))
		return;
	if (window->visible) {
		SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, activate ? "0" : "1");
#if defined(SDL_VIDEO_DRIVER_X11)
		// Without a window manager SDL gives every window it maps the
		// keyboard focus; a window that never takes it (a tooltip, a menu)
		// hands it back at once, or the active window would lose it. A
		// menu's keys reach it through the server, from the focused window.
		Window focusBefore = None;
		int revertTo = RevertToParent;
		const bool keepFocus = window->NeverFocused() && record->x11Display;
		if (keepFocus)
			XGetInputFocus(record->x11Display, &focusBefore, &revertTo);
#endif
		SDL_ShowWindow(record->window);
#if defined(SDL_VIDEO_DRIVER_X11)
		if (keepFocus) {
			Window focusNow = None;
			int revertNow = RevertToParent;
			XGetInputFocus(record->x11Display, &focusNow, &revertNow);
			if (focusNow == record->x11Window && focusBefore != focusNow) {
				XSetInputFocus(record->x11Display, focusBefore, revertTo, CurrentTime);
				XFlush(record->x11Display);
			}
		}
#endif
		// Some window managers place a window where they like when it is
		// mapped; the window asked for its own place.
		SDL_SetWindowPosition(record->window, int(window->frame.left), int(window->frame.top));
		if (activate)
			SDL_RaiseWindow(record->window);
		if (!window->pixels.empty())
			sdl_present(window, {BRect(0, 0, window->width - 1, window->height - 1)});
	} else {
		SDL_HideWindow(record->window);
	}
}

void sdl_raise(ServerWindow* window, bool activate)
{
	if (SdlWindow* record = native(window))
		SDL_RaiseWindow(record->window);
}

void sdl_present(ServerWindow* window, const std::vector<BRect>& shown)
{
	SdlWindow* record = native(window);
	if (!record || !window->visible || window->pixels.empty())
		return;
	SDL_Surface* target = SDL_GetWindowSurface(record->window);
	if (!target)
		return;
	SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(window->pixels.data(),
		window->width, window->height, 32, window->width * 4, SDL_PIXELFORMAT_RGB888);
	if (!source)
		return;
	std::vector<SDL_Rect> rects;
	for (const BRect& rect : shown) {
		SDL_Rect area{int(rect.left), int(rect.top), int(rect.Width()) + 1,
			int(rect.Height()) + 1};
		SDL_Rect to = area;
		if (SDL_BlitSurface(source, &area, target, &to) == 0)
			rects.push_back(area);
	}
	SDL_FreeSurface(source);
	// Where the native window is larger than the last picture (the user is
	// resizing it), show the panel colour until the window has redrawn.
	if (target->w > window->width || target->h > window->height) {
		Uint32 grey = SDL_MapRGB(target->format, 216, 216, 216);
		SDL_Rect right{window->width, 0, target->w - window->width, target->h};
		SDL_Rect below{0, window->height, window->width, target->h - window->height};
		if (right.w > 0) {
			SDL_FillRect(target, &right, grey);
			rects.push_back(right);
		}
		if (below.h > 0) {
			SDL_FillRect(target, &below, grey);
			rects.push_back(below);
		}
	}
	for (SDL_Rect& r : rects) {
		SDL_Rect bounds{0, 0, target->w, target->h};
		SDL_IntersectRect(&r, &bounds, &r);
	}
	if (!rects.empty())
		SDL_UpdateWindowSurfaceRects(record->window, rects.data(), int(rects.size()));
}

BRect sdl_screen_frame()
{
	SDL_Rect bounds;
	if (SDL_GetDisplayBounds(0, &bounds) != 0)
		return BRect(0, 0, 1279, 799);
	return BRect(float(bounds.x), float(bounds.y), float(bounds.x + bounds.w - 1),
		float(bounds.y + bounds.h - 1));
}

bool sdl_query_pointer(BPoint* where, uint32* buttons)
{
#if defined(SDL_VIDEO_DRIVER_X11)
	// SDL renews its global pointer only on XInput2's raw device events, so
	// after a warp (by another client, a window manager, a test) it keeps
	// the old place until the mouse itself moves; the X server knows.
	if (sX11Display) {
		Window root;
		Window child;
		int rootX;
		int rootY;
		int windowX;
		int windowY;
		unsigned int mask;
		if (XQueryPointer(sX11Display, DefaultRootWindow(sX11Display), &root, &child, &rootX,
				&rootY, &windowX, &windowY, &mask)) {
			*where = BPoint(float(rootX), float(rootY));
			*buttons = ((mask & Button1Mask) ? 1 : 0) | ((mask & Button3Mask) ? 2 : 0)
				| ((mask & Button2Mask) ? 4 : 0);
			return true;
		}
	}
#endif
	int x;
	int y;
	Uint32 state = SDL_GetGlobalMouseState(&x, &y);
	*where = BPoint(float(x), float(y));
	*buttons = ((state & SDL_BUTTON_LMASK) ? 1 : 0) | ((state & SDL_BUTTON_RMASK) ? 2 : 0)
		| ((state & SDL_BUTTON_MMASK) ? 4 : 0);
	return true;
}

// Whether the X server says one of our windows has the keyboard focus now;
// false where it cannot tell (not X11).
bool x11_focus_is_ours(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
		return false;
	Window focus = None;
	int revertTo = RevertToParent;
	XGetInputFocus(info.info.x11.display, &focus, &revertTo);
	if (focus == None || focus == PointerRoot)
		return false;
	for (const auto& [id, token] : sTokens) {
		SDL_Window* ours = sdl_window_of(id);
		SDL_SysWMinfo other;
		SDL_VERSION(&other.version);
		if (ours && SDL_GetWindowWMInfo(ours, &other) && other.subsystem == SDL_SYSWM_X11
			&& other.info.x11.window == focus)
			return true;
	}
	return false;
#else
	(void)window;
	return false;
#endif
}

void handle_window_event(const SDL_WindowEvent& e)
{
	int32 token = token_of(e.windowID);
	SDL_Window* window = sdl_window_of(e.windowID);
	if (!token || !window)
		return;
	ServerEvent event;
	event.window = token;
	event.modifiers = modifiers_now();
	switch (e.event) {
		case SDL_WINDOWEVENT_CLOSE:
			event.type = kServerCloseRequested;
			sServer->HandleBackendEvent(event);
			break;
		case SDL_WINDOWEVENT_FOCUS_GAINED:
		case SDL_WINDOWEVENT_FOCUS_LOST:
			// Showing a tooltip or a menu without a window manager moves the
			// focus to it and straight back (see sdl_set_visible); the loss
			// reported afterwards is no loss, and taking it for one would
			// close the menu that was just opened. Nor is a loss to another
			// of our windows: its gain follows, and the program as a whole
			// never lost the focus.
			if (e.event == SDL_WINDOWEVENT_FOCUS_LOST && x11_focus_is_ours(window))
				break;
			event.type = kServerActivated;
			event.active = e.event == SDL_WINDOWEVENT_FOCUS_GAINED;
			sServer->HandleBackendEvent(event);
			break;
		case SDL_WINDOWEVENT_MOVED:
		case SDL_WINDOWEVENT_SIZE_CHANGED:
		{
			int x;
			int y;
			int w;
			int h;
			SDL_GetWindowPosition(window, &x, &y);
			SDL_GetWindowSize(window, &w, &h);
			ServerWindow current;
			if (!sServer->GetWindow(token, &current))
				break;
			SdlWindow* record = static_cast<SdlWindow*>(current.native);
			if (record && e.event == SDL_WINDOWEVENT_SIZE_CHANGED
				&& system_time() < record->expectUntil
				&& (w != record->expectedWidth || h != record->expectedHeight)) {
				// The echo of an older request of ours, not the user.
				break;
			}
			if (record && w == record->expectedWidth && h == record->expectedHeight)
				record->expectUntil = 0;
			event.type = kServerFrameChanged;
			event.frame = BRect(float(x), float(y), float(x + w - 1), float(y + h - 1));
			if (e.event == SDL_WINDOWEVENT_MOVED)
				event.frame = BRect(float(x), float(y), float(x) + current.frame.Width(),
					float(y) + current.frame.Height());
			else
				event.frame = BRect(current.frame.left, current.frame.top,
					current.frame.left + float(w - 1), current.frame.top + float(h - 1));
			sServer->HandleBackendEvent(event);
			break;
		}
		case SDL_WINDOWEVENT_EXPOSED:
		case SDL_WINDOWEVENT_SHOWN:
			sServer->Repaint(token);
			break;
		case SDL_WINDOWEVENT_LEAVE:
		{
			int x;
			int y;
			SDL_GetGlobalMouseState(&x, &y);
			event.type = kServerPointerMoved;
			event.window = 0;
			event.where = BPoint(float(x), float(y));
			event.buttons = sButtons;
			sServer->HandleBackendEvent(event);
			break;
		}
		default:
			break;
	}
}

void handle_syswm(const SDL_SysWMEvent& e)
{
#if defined(SDL_VIDEO_DRIVER_X11)
	if (!e.msg || e.msg->subsystem != SDL_SYSWM_X11)
		return;
	const XEvent& x = e.msg->msg.x11.event;
	X11Watch::Reparented(x);
	// Another client destroyed the window (xdotool windowclose): the user
	// wants it gone, as with its close button.
	if (int32 token = X11Watch::DestroyedFromOutside(x)) {
		ServerEvent event;
		event.type = kServerCloseRequested;
		event.window = token;
		event.modifiers = modifiers_now();
		sServer->HandleBackendEvent(event);
		return;
	}
	if (x.type != ClientMessage || !sXdndPosition)
		return;
	if (x.xclient.message_type == sXdndEnter || x.xclient.message_type == sXdndLeave) {
		sDrag = DragOver();
		sDrag.active = x.xclient.message_type == sXdndEnter;
		sDrag.source = (unsigned long)x.xclient.data.l[0];
		for (const auto& [token, record] : sRecords) {
			if (record->x11Window == x.xclient.window)
				sDrag.token = token;
		}
	}
	if (x.xclient.message_type == sXdndDrop) {
		// The protocol ends the target's answers at the drop: an answer the
		// window gives later would reach the source as its next drag's.
		sDrag.active = false;
		return;
	}
	if (x.xclient.message_type == sXdndPosition) {
		// The drag source tells the pointer's place on the root window, which
		// is where the user will let go.
		long packed = x.xclient.data.l[2];
		sDndPoint = BPoint(float((packed >> 16) & 0xffff), float(packed & 0xffff));
		sDndPointKnown = true;
		sDndTarget = x.xclient.window;
		if (!sDrag.active || sDrag.token == 0
			|| sDrag.source != (unsigned long)x.xclient.data.l[0])
			return;
		// SDL has said yes to any list of files already; the window says
		// whether it would take these ones here, and the answer follows
		// SDL's. Asked once a drag: the list does not change while it lasts.
		if (!sDrag.asked) {
			sDrag.asked = true;
			if (!XdndList::Fetch(x.xclient.display, Time(x.xclient.data.l[3]), &sDrag.paths))
				sDrag.paths.clear();
		}
		if (sDrag.paths.empty())
			return;
		ServerEvent event;
		event.type = kServerDragOver;
		event.window = sDrag.token;
		event.where = sDndPoint;
		event.modifiers = modifiers_now();
		event.paths = sDrag.paths;
		sServer->HandleBackendEvent(event);
	}
#else
	(void)e;
#endif
}

void handle_event(const SDL_Event& e)
{
	ServerEvent event;
	event.modifiers = modifiers_now();
	switch (e.type) {
		case SDL_MOUSEMOTION:
			event.type = kServerPointerMoved;
			event.window = token_of(e.motion.windowID);
			event.where = screen_point(e.motion.windowID, e.motion.x, e.motion.y);
			event.buttons = sButtons;
			sServer->HandleBackendEvent(event);
			break;
		case SDL_MOUSEBUTTONDOWN:
		case SDL_MOUSEBUTTONUP:
		{
			uint32 bit = button_bit(e.button.button);
			if (!bit)
				break;
			if (e.type == SDL_MOUSEBUTTONDOWN)
				sButtons |= bit;
			else
				sButtons &= ~bit;
			event.type = e.type == SDL_MOUSEBUTTONDOWN ? kServerButtonDown : kServerButtonUp;
			event.window = token_of(e.button.windowID);
			event.where = screen_point(e.button.windowID, e.button.x, e.button.y);
			event.buttons = sButtons;
			event.clicks = e.button.clicks;
			sServer->HandleBackendEvent(event);
			break;
		}
		case SDL_MOUSEWHEEL:
		{
			event.type = kServerWheel;
			event.window = token_of(e.wheel.windowID);
			int x;
			int y;
			SDL_GetGlobalMouseState(&x, &y);
			event.where = BPoint(float(x), float(y));
			float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
			// Positive values scroll towards the end, as the kit's wheel deltas do.
			event.wheelX = float(e.wheel.x) * flip;
			event.wheelY = -float(e.wheel.y) * flip;
			sServer->HandleBackendEvent(event);
			break;
		}
		case SDL_KEYDOWN:
		case SDL_KEYUP:
		{
			std::string bytes = control_key_bytes(e.key.keysym.sym);
			bool shortcut = (e.key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0;
			if (bytes.empty() && shortcut && e.key.keysym.sym > 0 && e.key.keysym.sym < 0x7f)
				bytes = std::string(1, char(e.key.keysym.sym));
			// The keyboard's state as this key left it.
			event.modifiers = modifiers_of(e.key.keysym.mod);
			if (is_modifier_key(e.key.keysym.sym)) {
				event.type = kServerModifiersChanged;
				event.window = token_of(e.key.windowID);
				sServer->HandleBackendEvent(event);
				break;
			}
			// Keys that make text come as text input, composed as the
			// keyboard layout says.
			if (bytes.empty())
				break;
			event.type = e.type == SDL_KEYDOWN ? kServerKeyDown : kServerKeyUp;
			event.window = token_of(e.key.windowID);
			event.bytes = bytes;
			event.key = int32(e.key.keysym.scancode);
			event.repeat = e.key.repeat;
			sServer->HandleBackendEvent(event);
			break;
		}
		case SDL_TEXTINPUT:
			event.type = kServerKeyDown;
			event.window = token_of(e.text.windowID);
			event.bytes = e.text.text;
			if (SDL_GetModState() & (KMOD_CTRL | KMOD_ALT | KMOD_GUI))
				break;
			sServer->HandleBackendEvent(event);
			break;
		case SDL_WINDOWEVENT:
			handle_window_event(e.window);
			break;
		case SDL_SYSWMEVENT:
			handle_syswm(e.syswm);
			break;
		case SDL_DROPBEGIN:
			sDrop = DropState();
			sDrop.active = true;
			sDrop.token = token_of(e.drop.windowID);
			break;
		case SDL_DROPFILE:
			if (!sDrop.active) {
				sDrop = DropState();
				sDrop.active = true;
				sDrop.token = token_of(e.drop.windowID);
			}
			if (e.drop.file)
				sDrop.paths.emplace_back(e.drop.file);
			SDL_free(e.drop.file);
			break;
		case SDL_DROPTEXT:
			SDL_free(e.drop.file);
			break;
		case SDL_DROPCOMPLETE:
		{
			if (!sDrop.active)
				break;
			event.type = kServerDrop;
			event.window = sDrop.token ? sDrop.token : token_of(e.drop.windowID);
			if (sDndPointKnown) {
				event.where = sDndPoint;
			} else {
				// No drag position was seen (not an X11 drag): the pointer is
				// where the drop was released.
				int x;
				int y;
				SDL_GetGlobalMouseState(&x, &y);
				event.where = BPoint(float(x), float(y));
			}
			event.paths = std::move(sDrop.paths);
			sDrop = DropState();
			sDrag = DragOver();
			sDndPointKnown = false;
			if (!event.paths.empty())
				sServer->HandleBackendEvent(event);
			break;
		}
		default:
			break;
	}
}

void sdl_pump(bigtime_t timeout)
{
	SDL_Event e;
	int milliseconds = int(timeout / 1000);
	if (!SDL_WaitEventTimeout(&e, milliseconds))
		return;
	do {
		if (e.type == sWakeEvent)
			continue;
		handle_event(e);
	} while (SDL_PollEvent(&e));
}

void sdl_wake()
{
	if (!sWakeEvent)
		return;
	SDL_Event e;
	SDL_zero(e);
	e.type = sWakeEvent;
	SDL_PushEvent(&e);
}

bool sdl_get_clipboard_text(std::string* text)
{
	if (!SDL_HasClipboardText())
		return false;
	char* bytes = SDL_GetClipboardText();
	if (bytes == nullptr)
		return false;
	text->assign(bytes);
	SDL_free(bytes);
	return true;
}

void sdl_set_clipboard_text(const std::string& text)
{
	SDL_SetClipboardText(text.c_str());
}

const BackendOps kSdlOps = {
	"sdl",
	sdl_open,
	sdl_close,
	sdl_create_window,
	sdl_destroy_window,
	sdl_set_title,
	sdl_set_frame,
	sdl_set_visible,
	sdl_raise,
	sdl_set_owner,
	sdl_answer_drag,
	sdl_present,
	sdl_screen_frame,
	sdl_query_pointer,
	sdl_pump,
	sdl_wake,
	sdl_get_clipboard_text,
	sdl_set_clipboard_text,
	x11_desktop_scale,
};

} // namespace

const BackendOps* sdl_backend_ops()
{
	return &kSdlOps;
}
