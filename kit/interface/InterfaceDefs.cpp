/*
 * Supplies the interface kit's free functions: a fixed palette, colour tinting, the modifier keys
 * as the default display server reports them, and a constant click interval. The colour functions
 * depend on their arguments alone and keep no state.
 */
#include "InterfaceDefs.h"

#include <algorithm>
#include <cmath>

#include "DisplayServer.h"

// Roles that share a colour share a case. A value outside the enum falls to the default and gives
// opaque black.
rgb_color ui_color(color_which which)
{
	switch (which) {
		case B_PANEL_BACKGROUND_COLOR:
		case B_MENU_BACKGROUND_COLOR:
		case B_CONTROL_BACKGROUND_COLOR:
			return make_color(216, 216, 216);
		case B_WINDOW_TAB_COLOR:
			return make_color(255, 203, 0);
		case B_WINDOW_INACTIVE_TAB_COLOR:
			return make_color(232, 232, 232);
		case B_KEYBOARD_NAVIGATION_COLOR:
		case B_NAVIGATION_PULSE_COLOR:
			return make_color(0, 0, 229);
		case B_DESKTOP_COLOR:
			return make_color(51, 102, 152);
		case B_MENU_SELECTED_BACKGROUND_COLOR:
			return make_color(115, 120, 184);
		case B_MENU_SELECTED_ITEM_TEXT_COLOR:
			return make_color(255, 255, 255);
		case B_MENU_SELECTED_BORDER_COLOR:
			return make_color(0, 0, 0);
		case B_DOCUMENT_BACKGROUND_COLOR:
		case B_SHINE_COLOR:
			return make_color(255, 255, 255);
		case B_CONTROL_BORDER_COLOR:
		case B_SHADOW_COLOR:
			return make_color(0, 0, 0);
		case B_CONTROL_HIGHLIGHT_COLOR:
			return make_color(115, 120, 184);
		case B_TOOL_TIP_BACKGROUND_COLOR:
			return make_color(255, 255, 224);
		case B_SUCCESS_COLOR:
			return make_color(0, 128, 0);
		case B_FAILURE_COLOR:
			return make_color(255, 0, 0);
		case B_WINDOW_INACTIVE_TEXT_COLOR:
			return make_color(80, 80, 80);
		case B_MENU_ITEM_TEXT_COLOR:
		case B_PANEL_TEXT_COLOR:
		case B_DOCUMENT_TEXT_COLOR:
		case B_CONTROL_TEXT_COLOR:
		case B_TOOL_TIP_TEXT_COLOR:
		case B_WINDOW_TEXT_COLOR:
		default:
			return make_color(0, 0, 0);
	}
}

// Moves each channel in proportion to its distance from white or black and keeps alpha. A channel
// of 216 becomes 232 at tint 0.590 (216 + 39 x 0.41) and 184 at 1.147 (216 x 0.853).
rgb_color tint_color(rgb_color color, float tint)
{
	auto channel = [tint](uint8 value) -> uint8 {
		float v = float(value);
		float result;
		if (tint < 1.0f)
			result = v + (255.0f - v) * (1.0f - tint);   // towards white
		else
			result = v * (2.0f - tint);                     // towards black
		// Tints outside 0 to 2 overshoot, such as 2.5 giving a negative value, and the clamp keeps
		// the conversion to uint8 in range.
		return uint8(std::clamp(std::round(result), 0.0f, 255.0f));
	};
	return make_color(channel(color.red), channel(color.green), channel(color.blue), color.alpha);
}

uint32 modifiers()
{
	return DisplayServer::Default()->Modifiers();
}

// Half a second, whatever the user's settings; a null interval gives B_BAD_VALUE.
status_t get_click_speed(bigtime_t* interval)
{
	if (!interval)
		return B_BAD_VALUE;
	*interval = 500000;
	return B_OK;
}

status_t beep()
{
	return B_OK;
}
