#pragma once
// The look the controls share: the classic light grey panels, one-pixel
// bevels, blue for the keyboard focus and a blue-grey for selected rows.
// Every control draws its frame through these so they agree.

#include "GraphicsDefs.h"
#include "Rect.h"

class BView;

// How a box or scroll view draws its edge.
enum border_style : uint32 {
	B_PLAIN_BORDER = 0,
	B_FANCY_BORDER = 1,
	B_NO_BORDER = 2,
};

enum arrow_direction : uint32 {
	kArrowUp,
	kArrowDown,
	kArrowLeft,
	kArrowRight,
};

class ControlLook {
public:
	static constexpr rgb_color kPanel = {216, 216, 216, 255};
	static constexpr rgb_color kLight = {255, 255, 255, 255};
	static constexpr rgb_color kLightShadow = {184, 184, 184, 255};
	static constexpr rgb_color kShadow = {152, 152, 152, 255};
	static constexpr rgb_color kDarkShadow = {108, 108, 108, 255};
	static constexpr rgb_color kOutline = {96, 96, 96, 255};
	static constexpr rgb_color kText = {0, 0, 0, 255};
	static constexpr rgb_color kDisabledText = {152, 152, 152, 255};
	static constexpr rgb_color kButtonFace = {232, 232, 232, 255};
	static constexpr rgb_color kButtonPressed = {176, 176, 176, 255};
	static constexpr rgb_color kFieldBackground = {255, 255, 255, 255};
	static constexpr rgb_color kFocus = {0, 0, 229, 255};
	static constexpr rgb_color kSelection = {168, 184, 208, 255};
	static constexpr rgb_color kMenuBackground = {232, 232, 232, 255};
	static constexpr rgb_color kMenuSelected = {152, 152, 152, 255};
	static constexpr rgb_color kStripe = {184, 184, 184, 255};

	// A one-pixel frame, lit from the top left.
	static void DrawBevel(BView* view, BRect rect, rgb_color topLeft, rgb_color bottomRight);
	// A push button filling rect; the default button gets a second outline.
	static void DrawButton(BView* view, BRect rect, bool pressed, bool focused,
		bool isDefault, bool enabled);
	// The keyboard focus under a line of text: what a focused button's
	// label or a focused line of text shows, from left to right at y.
	static void DrawFocusLine(BView* view, float left, float right, float y);
	// The sunken well of a text field or list. Returns the inside.
	static BRect DrawSunkenFrame(BView* view, BRect rect, bool focused);
	// The etched line of a box or scroll view; insets rect past it.
	static BRect DrawBorder(BView* view, BRect rect, border_style style);
	static float BorderSize(border_style style);
	// A solid triangle centred in rect.
	static void DrawArrow(BView* view, BRect rect, arrow_direction direction, rgb_color color);
	// The baseline that centres one line of the view's font in rect.
	static float Baseline(BView* view, BRect rect);
	// The height of one line of the view's font, ascent plus descent.
	static float LineHeight(BView* view);
};
