#pragma once
// The screen a window is on; here there is one, the main screen.

#include "GraphicsDefs.h"
#include "Rect.h"

class BWindow;

struct screen_id {
	int32 id;
};
inline constexpr screen_id B_MAIN_SCREEN_ID = {0};

class BScreen {
public:
	explicit BScreen(screen_id id = B_MAIN_SCREEN_ID);
	explicit BScreen(BWindow* window);
	~BScreen();

	// False when there is no display to show windows on.
	bool IsValid() const;
	// B_OK, or B_NO_DISPLAY (or another error) when the display server
	// could not start; InitMessage() then says why, in one line.
	status_t InitCheck() const;
	const char* InitMessage() const;
	// The whole screen, from (0, 0); invalid without a display.
	BRect Frame() const;
	screen_id ID() const { return B_MAIN_SCREEN_ID; }
	color_space ColorSpace() const { return B_RGB32; }
	rgb_color DesktopColor() const;
};
