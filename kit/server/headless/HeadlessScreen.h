#pragma once
// Drives the headless backend the way a person drives a real screen: moves
// the pointer, presses buttons, turns the wheel, types, drops files, closes
// and resizes windows; then reads back what the windows show.
//
// Every input call queues its event to the display server and returns; call
// WaitIdle to let the server and every window finish handling it.
// Windows are named by their server token (BWindow::ServerToken, or
// FindWindow by title).

#include <functional>
#include <string>
#include <vector>

#include "Rect.h"
#include "SupportDefs.h"

class HeadlessScreen {
public:
	// Picks the headless backend for this process, with a screen of the given
	// size and the desktop's dots per inch for text (96 for the plain 1x
	// size, 192 for twice it); must come before the first window or BScreen
	// is made.
	static status_t Use(int32 width = 1280, int32 height = 800, float dpi = 96);
	static void GetScreenSize(int32* width, int32* height);
	static float Dpi();

	static void MovePointer(BPoint where);
	static void PressButtons(uint32 buttons = 1, int32 clicks = 1);
	static void ReleaseButtons(uint32 buttons = 1);
	// Moves there, presses and releases.
	static void Click(BPoint where, uint32 buttons = 1, int32 clicks = 1);
	static void Wheel(float deltaX, float deltaY);
	// A key that makes the given UTF-8 bytes (B_ENTER, B_TAB, "a" ...),
	// pressed with the given modifiers besides those SetModifiers holds.
	static void KeyDown(const char* bytes, uint32 modifiers = 0, int32 key = 0);
	static void KeyUp(const char* bytes, uint32 modifiers = 0, int32 key = 0);
	static void TypeKey(const char* bytes, uint32 modifiers = 0);
	// One key down and up per character of the UTF-8 text.
	static void TypeText(const char* text);
	static void SetModifiers(uint32 modifiers);
	// Files dropped from a file manager, released at the point.
	static void DropPaths(const std::vector<std::string>& paths, BPoint where);
	// The close button of the window's title bar.
	static void CloseWindow(int32 token);
	// The user drags the window's corner until the content is this size,
	// or drags the window by its tab.
	static void UserResize(int32 token, float width, float height);
	static void UserMove(int32 token, BPoint leftTop);
	static void UserActivate(int32 token);
	// The user clicks into another program's window: none of ours keeps
	// the focus.
	static void ActivateOtherProgram();

	static status_t WaitIdle(bigtime_t timeout = 10000000);
	// Waits until the condition holds, checking it each time a window or
	// a looper did something; B_TIMED_OUT when it did not hold in time.
	static status_t WaitFor(const std::function<bool()>& condition,
		bigtime_t timeout = 10000000);
	// The token of a window with the title, waiting for it to be made;
	// 0 when none came in time.
	static int32 WaitForWindow(const char* title, bigtime_t timeout = 10000000);

	// Window tokens, front to back; 0 when no window has the title.
	static std::vector<int32> Windows();
	static int32 FindWindow(const char* title);
	static BPoint PointerLocation();

	// The window's content as presented: 0xXXRRGGBB values, width x height.
	static bool ReadPixels(int32 token, std::vector<uint32>* pixels, int32* width,
		int32* height);
	// One pixel as 0xRRGGBB; 0xff000000 outside the window or for no window.
	static uint32 PixelAt(int32 token, int32 x, int32 y);
	static status_t SaveWindowPNG(int32 token, const char* path);
	// The whole screen, windows back to front with simple frames and tabs.
	static status_t SaveScreenPNG(const char* path);
	static bool ComposeScreen(std::vector<uint32>* pixels, int32* width, int32* height);
};
