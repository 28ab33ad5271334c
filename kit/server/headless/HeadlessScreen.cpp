/*
 * Turns test calls into the events a real display would send and reads the results back from the
 * display server. Input calls update the shared pointer, buttons and modifiers under one lock,
 * then post an event that carries the new state. Window calls name a token and touch no input
 * state. Reads go to the server instead of this shared state, so a test has to wait for queued
 * events to be handled before it looks. Screen composition paints the server's windows into a
 * plain pixel buffer.
 */
#include "HeadlessScreen.h"

#include <atomic>
#include <mutex>

#include "DisplayServer.h"
#include "LooperState.h"
#include "OS.h"
#include "PngWriter.h"

namespace {

// Read without sInputLock, so each value is atomic by itself.
std::atomic<int32> sWidth{1280};
std::atomic<int32> sHeight{800};
std::atomic<float> sDpi{96};

// What the virtual person holds: the pointer, the buttons, the modifiers.
std::mutex sInputLock;
// These three are guarded by sInputLock; change them and post the event under the same lock, or
// events could be queued in another order than the state changed.
BPoint sPointer(0, 0);
uint32 sButtons = 0;
uint32 sModifiers = 0;

constexpr uint32 kDesktop = 0x336698;
constexpr uint32 kTab = 0xffcb00;
constexpr uint32 kBorder = 0x606060;
constexpr int32 kTabHeight = 18;

void post(ServerEvent event)
{
	event.when = system_time();
	DisplayServer::Default()->PostBackendEvent(event);
}

// Snapshots the shared input state, so the caller must hold sInputLock. It leaves the event's
// window unset, since only a screen point is known here.
ServerEvent pointer_event(server_event_type type)
{
	ServerEvent event;
	event.type = type;
	event.where = sPointer;
	event.buttons = sButtons;
	event.modifiers = sModifiers;
	return event;
}

} // namespace

status_t HeadlessScreen::Use(int32 width, int32 height, float dpi)
{
	// Written as !(dpi > 0) so that NaN is refused too. A refused call leaves the earlier settings
	// as they were.
	if (width <= 0 || height <= 0 || !(dpi > 0))
		return B_BAD_VALUE;
	sWidth = width;
	sHeight = height;
	sDpi = dpi;
	return DisplayServer::SelectBackend("headless");
}

float HeadlessScreen::Dpi()
{
	return sDpi;
}

void HeadlessScreen::GetScreenSize(int32* width, int32* height)
{
	*width = sWidth;
	*height = sHeight;
}

void HeadlessScreen::MovePointer(BPoint where)
{
	std::lock_guard<std::mutex> guard(sInputLock);
	sPointer = where;
	post(pointer_event(kServerPointerMoved));
}

// The event reports the buttons after the press: with 1 held, pressing 2 sends 3, and releasing 1
// then sends 2.
void HeadlessScreen::PressButtons(uint32 buttons, int32 clicks)
{
	std::lock_guard<std::mutex> guard(sInputLock);
	sButtons |= buttons;
	ServerEvent event = pointer_event(kServerButtonDown);
	event.clicks = clicks;
	post(event);
}

void HeadlessScreen::ReleaseButtons(uint32 buttons)
{
	std::lock_guard<std::mutex> guard(sInputLock);
	sButtons &= ~buttons;
	post(pointer_event(kServerButtonUp));
}

// Each step takes sInputLock itself, and the mutex is not recursive, so the lock must not be held
// here. Input from another thread can come between the steps.
void HeadlessScreen::Click(BPoint where, uint32 buttons, int32 clicks)
{
	MovePointer(where);
	PressButtons(buttons, clicks);
	ReleaseButtons(buttons);
}

void HeadlessScreen::Wheel(float deltaX, float deltaY)
{
	std::lock_guard<std::mutex> guard(sInputLock);
	ServerEvent event = pointer_event(kServerWheel);
	event.wheelX = deltaX;
	event.wheelY = deltaY;
	post(event);
}

// The extra modifiers go into this event only and are not stored in sModifiers. Null bytes are
// sent as an empty string.
void HeadlessScreen::KeyDown(const char* bytes, uint32 modifiers, int32 key)
{
	std::lock_guard<std::mutex> guard(sInputLock);
	ServerEvent event;
	event.type = kServerKeyDown;
	event.bytes = bytes ? bytes : "";
	// The keyboard's state: what is held down, and what this key adds.
	event.modifiers = sModifiers | modifiers;
	event.key = key;
	post(event);
}

void HeadlessScreen::KeyUp(const char* bytes, uint32 modifiers, int32 key)
{
	std::lock_guard<std::mutex> guard(sInputLock);
	ServerEvent event;
	event.type = kServerKeyUp;
	event.bytes = bytes ? bytes : "";
	// The keyboard's state: what is held down, and what this key adds.
	event.modifiers = sModifiers | modifiers;
	event.key = key;
	post(event);
}

void HeadlessScreen::TypeKey(const char* bytes, uint32 modifiers)
{
	KeyDown(bytes, modifiers);
	KeyUp(bytes, modifiers);
}

void HeadlessScreen::TypeText(const char* text)
{
	if (!text)
		return;
	// Unsigned, because where char is signed the lead bytes would be negative and fail the
	// comparisons below.
	const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
	while (*p) {
		// The lead byte gives the length: 0xc3 0xa9 is one key of two bytes, not two keys.
		int length = 1;
		if (*p >= 0xf0)
			length = 4;
		else if (*p >= 0xe0)
			length = 3;
		else if (*p >= 0xc0)
			length = 2;
		std::string one;
		// Stops at the terminator, so a sequence cut short is not read past its end. At least one
		// byte is taken, so the outer loop always advances.
		for (int i = 0; i < length && p[i]; i++)
			one.push_back(char(p[i]));
		TypeKey(one.c_str());
		p += one.size();
	}
}

// Replaces the held set instead of adding to it; 0 lets go of everything.
void HeadlessScreen::SetModifiers(uint32 modifiers)
{
	std::lock_guard<std::mutex> guard(sInputLock);
	sModifiers = modifiers;
	ServerEvent event;
	event.type = kServerModifiersChanged;
	event.modifiers = modifiers;
	post(event);
}

// The move and the drop are posted under one lock, so no other pointer or key event from here
// falls between them.
void HeadlessScreen::DropPaths(const std::vector<std::string>& paths, BPoint where)
{
	std::lock_guard<std::mutex> guard(sInputLock);
	sPointer = where;
	post(pointer_event(kServerPointerMoved));
	ServerEvent event = pointer_event(kServerDrop);
	event.paths = paths;
	post(event);
}

void HeadlessScreen::CloseWindow(int32 token)
{
	ServerEvent event;
	event.type = kServerCloseRequested;
	event.window = token;
	post(event);
}

// Edges are inclusive: a width of 99 from left 10 gives right 109, which is 100 pixel columns. The
// starting frame is the server's current one, which may not yet reflect an event still queued.
void HeadlessScreen::UserResize(int32 token, float width, float height)
{
	BRect frame = DisplayServer::Default()->Frame(token);
	frame.right = frame.left + width;
	frame.bottom = frame.top + height;
	ServerEvent event;
	event.type = kServerFrameChanged;
	event.window = token;
	event.frame = frame;
	post(event);
}

void HeadlessScreen::UserMove(int32 token, BPoint leftTop)
{
	BRect frame = DisplayServer::Default()->Frame(token);
	frame.OffsetTo(leftTop);
	ServerEvent event;
	event.type = kServerFrameChanged;
	event.window = token;
	event.frame = frame;
	post(event);
}

void HeadlessScreen::UserActivate(int32 token)
{
	ServerEvent event;
	event.type = kServerActivated;
	event.window = token;
	event.active = true;
	post(event);
}

void HeadlessScreen::ActivateOtherProgram()
{
	ServerEvent event;
	event.type = kServerActivated;
	event.window = 0;
	event.active = false;
	post(event);
}

status_t HeadlessScreen::WaitIdle(bigtime_t timeout)
{
	return DisplayServer::Default()->WaitIdle(timeout);
}

status_t HeadlessScreen::WaitFor(const std::function<bool()>& condition, bigtime_t timeout)
{
	return looper_activity::WaitFor(condition, timeout);
}

int32 HeadlessScreen::WaitForWindow(const char* title, bigtime_t timeout)
{
	int32 token = 0;
	// The condition stores each lookup in token, so after a timeout it still holds the 0 of the
	// last failed one.
	WaitFor([&] { return (token = FindWindow(title)) != 0; }, timeout);
	return token;
}

std::vector<int32> HeadlessScreen::Windows()
{
	return DisplayServer::Default()->WindowsFrontToBack();
}

// With equal titles the frontmost window wins. A null title matches nothing.
int32 HeadlessScreen::FindWindow(const char* title)
{
	DisplayServer* server = DisplayServer::Default();
	for (int32 token : server->WindowsFrontToBack()) {
		ServerWindow window;
		if (server->GetWindow(token, &window) && title && window.title == title)
			return token;
	}
	return 0;
}

BPoint HeadlessScreen::PointerLocation()
{
	BPoint where;
	DisplayServer::Default()->GetPointer(&where, nullptr);
	return where;
}

bool HeadlessScreen::ReadPixels(int32 token, std::vector<uint32>* pixels, int32* width,
	int32* height)
{
	ServerWindow window;
	if (!DisplayServer::Default()->GetWindow(token, &window) || window.pixels.empty())
		return false;
	*width = window.width;
	*height = window.height;
	// Takes the buffer out of the local window without copying it again. On failure the outputs
	// are left untouched.
	pixels->swap(window.pixels);
	return true;
}

uint32 HeadlessScreen::PixelAt(int32 token, int32 x, int32 y)
{
	std::vector<uint32> pixels;
	int32 width;
	int32 height;
	// ReadPixels must come first: width and height are set only when it succeeds.
	if (!ReadPixels(token, &pixels, &width, &height) || x < 0 || y < 0 || x >= width
		|| y >= height) {
		return 0xff000000;
	}
	// The top byte is masked off, so no real pixel can equal the 0xff000000 returned above.
	return pixels[size_t(y) * size_t(width) + size_t(x)] & 0xffffff;
}

status_t HeadlessScreen::SaveWindowPNG(int32 token, const char* path)
{
	std::vector<uint32> pixels;
	int32 width;
	int32 height;
	if (!ReadPixels(token, &pixels, &width, &height))
		return B_BAD_VALUE;
	return write_png(path, pixels.data(), width, height, width);
}

bool HeadlessScreen::ComposeScreen(std::vector<uint32>* pixels, int32* width, int32* height)
{
	DisplayServer* server = DisplayServer::Default();
	int32 w = sWidth;
	int32 h = sHeight;
	pixels->assign(size_t(w) * size_t(h), kDesktop);
	// Bounds are inclusive and clipped to the screen, so windows may hang over its edges.
	auto fill = [&](int32 left, int32 top, int32 right, int32 bottom, uint32 color) {
		for (int32 y = std::max(0, top); y <= std::min(h - 1, bottom); y++) {
			for (int32 x = std::max(0, left); x <= std::min(w - 1, right); x++)
				(*pixels)[size_t(y) * size_t(w) + size_t(x)] = color;
		}
	};
	std::vector<int32> order = server->WindowsFrontToBack();
	// Back to front, so that nearer windows paint over those behind.
	for (auto it = order.rbegin(); it != order.rend(); ++it) {
		ServerWindow window;
		if (!server->GetWindow(*it, &window) || !window.visible)
			continue;
		int32 left = int32(window.frame.left);
		int32 top = int32(window.frame.top);
		int32 right = int32(window.frame.right);
		int32 bottom = int32(window.frame.bottom);
		if (window.look != B_NO_BORDER_WINDOW_LOOK) {
			fill(left - 1, top - 1, right + 1, bottom + 1, kBorder);
			if (window.look == B_TITLED_WINDOW_LOOK || window.look == B_DOCUMENT_WINDOW_LOOK
				|| window.look == B_FLOATING_WINDOW_LOOK) {
				// Seven pixels per title byte plus 24, capped at the frame's width: a five-byte
				// title gives 59. With top at 100 the tab fills rows 81 to 98, just above the
				// border at 99.
				int32 tabWidth = std::min<int32>(right - left + 2, 24 + int32(window.title.size()) * 7);
				fill(left - 1, top - 1 - kTabHeight, left - 1 + tabWidth, top - 2, kTab);
			}
		}
		for (int32 y = 0; y <= bottom - top; y++) {
			for (int32 x = 0; x <= right - left; x++) {
				// Shown where the frame is larger than the last presented picture: a frame 300
				// wide over a picture 200 wide is grey from column 200.
				uint32 color = 0xd8d8d8;
				if (x < window.width && y < window.height)
					color = window.pixels[size_t(y) * size_t(window.width) + size_t(x)];
				int32 sx = left + x;
				int32 sy = top + y;
				if (sx >= 0 && sy >= 0 && sx < w && sy < h)
					(*pixels)[size_t(sy) * size_t(w) + size_t(sx)] = color;
			}
		}
	}
	*width = w;
	*height = h;
	return true;
}

status_t HeadlessScreen::SaveScreenPNG(const char* path)
{
	std::vector<uint32> pixels;
	int32 width;
	int32 height;
	ComposeScreen(&pixels, &width, &height);
	return write_png(path, pixels.data(), width, height, width);
}
