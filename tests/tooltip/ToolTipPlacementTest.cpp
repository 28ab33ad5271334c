// Where the tooltip window goes and how large it is, for a request at each
// kind of place on a screen whose frame ends at 1023, 767: the usable area
// is 2 pixels inside that, (2, 2) to (1021, 765).

#include <cmath>
#include <functional>
#include <string>

#include <Font.h>
#include <Screen.h>

#include "ToolTipFixture.h"

namespace {

const char kShort[] = "/home/ada/clip.mkv";

std::string long_text()
{
	std::string text = "/home/ada";
	while (be_plain_font->StringWidth(text.c_str()) < 1300)
		text += "/a-folder-with-a-long-name";
	return text + "/clip.mkv";
}

// The window's natural size for a text: its width plus 8, and the font's
// line height plus 6, before any clamp.
struct Size {
	float w;
	float h;
};

Size natural(const std::string& text)
{
	font_height metrics;
	be_plain_font->GetHeight(&metrics);
	return {be_plain_font->StringWidth(text.c_str()) + 8,
		metrics.ascent + metrics.descent + metrics.leading + 6};
}

struct Placement {
	const char* name;
	std::string text;
	BPoint anchor;
	// The expected frame's left, top, width and height, from the natural
	// size.
	std::function<BRect(Size)> expected;
};

BRect frame(float x, float y, float w, float h)
{
	x = std::trunc(x);
	y = std::trunc(y);
	return BRect(x, y, x + std::trunc(w), y + std::trunc(h));
}

const float kNaN = NAN;

std::vector<Placement> placements()
{
	// 2 pixels into the bottom clamp, more than 4 above where it puts the
	// tip.
	float bottomClamped = std::trunc(765 - 16 - natural(kShort).h + 2);
	return {
		{"Plain", kShort, BPoint(100, 100),
			[](Size s) { return frame(110, 116, s.w, s.h); }},
		{"EmptyText", "", BPoint(100, 100), [](Size s) { return frame(110, 116, 8, s.h); }},
		{"RightEdge", kShort, BPoint(1000, 300),
			[](Size s) { return frame(1021 - s.w, 316, s.w, s.h); }},
		// Clamped up, the tip stays below a pointer more than 4 above it.
		{"BottomEdge", kShort, BPoint(200, bottomClamped),
			[](Size s) { return frame(210, 765 - s.h, s.w, s.h); }},
		// Clamped up, it would cover the pointer: it goes above instead.
		{"FlipsAbovePointer", kShort, BPoint(200, 760),
			[](Size s) { return frame(210, 760 - 16 - s.h, s.w, s.h); }},
		{"LeftEdgeNarrows", kShort, BPoint(-50, 300),
			[](Size s) { return frame(2, 316, s.w - 42, s.h); }},
		{"TopEdgeNarrows", kShort, BPoint(100, -20),
			[](Size s) { return frame(110, 2, s.w, s.h - 6); }},
		{"WiderThanTheScreen", long_text(), BPoint(100, 100),
			[](Size s) { return frame(2, 116, 1019, s.h); }},
		// A coordinate that is not a number neither clamps nor flips; it
		// lands at 0.
		{"NaNAnchorX", long_text(), BPoint(kNaN, 100),
			[](Size s) { return frame(0, 116, s.w, s.h); }},
		{"NaNAnchorY", kShort, BPoint(100, kNaN), [](Size s) { return frame(110, 0, s.w, s.h); }},
		{"TruncatesTowardZero", kShort, BPoint(100.9f, 200.6f),
			[](Size s) { return frame(110, 216, s.w, s.h); }},
	};
}

TEST_F(ToolTipTest, AdjustWindowPlacesAndSizes)
{
	BRect screen = BScreen(B_MAIN_SCREEN_ID).Frame();
	ASSERT_EQ(screen, BRect(0, 0, 1023, 767));
	for (const Placement& row : placements()) {
		SCOPED_TRACE(row.name);
		Go(row.anchor, BRect(0, 0, 100, 20), row.text.c_str());
		EXPECT_EQ(WindowFrame(), row.expected(natural(row.text)));
	}
}

// The flip: with a tip 20 high, a pointer at 760 sends it above (724), one
// at 740 leaves it below, clamped to 745.
TEST_F(ToolTipTest, AdjustWindowFlipsOnlyWhenThePointerWouldBeCovered)
{
	tool_tip_settings settings;
	fWindow->GetSettings(&settings);
	// Find the size whose line is closest to 20 high with the 6 added.
	for (float size = 6; size < 40; size += 0.25f) {
		settings.font.SetSize(size);
		font_height m;
		settings.font.GetHeight(&m);
		if (std::trunc(m.ascent + m.descent + m.leading + 6) == 20)
			break;
	}
	fWindow->SetSettings(&settings);
	font_height m;
	settings.font.GetHeight(&m);
	float h = m.ascent + m.descent + m.leading + 6;
	if (std::trunc(h) != 20)
		GTEST_SKIP() << "no size of the plain font gives a 20-pixel tip";
	Go(BPoint(500, 760), BRect(0, 0, 100, 20), kShort);
	EXPECT_EQ(WindowFrame().top, std::trunc(760 - 16 - h));
	Go(BPoint(500, 740), BRect(0, 0, 100, 20), kShort);
	EXPECT_EQ(WindowFrame().top, std::trunc(765 - h));
}

// A new font re-sizes the window for the text at once; the same font again
// changes nothing.
TEST_F(ToolTipTest, NewFontResizesTheWindow)
{
	Go(BPoint(100, 100), BRect(0, 0, 100, 20), kShort);
	BRect before = WindowFrame();
	tool_tip_settings settings;
	fWindow->GetSettings(&settings);
	EXPECT_EQ(settings.show_delay, 500000);
	EXPECT_EQ(settings.hold_time, 3000000);
	EXPECT_TRUE(settings.enabled);
	EXPECT_FALSE(settings.show_once);
	EXPECT_TRUE(settings.font == *be_plain_font);
	settings.font.SetSize(24);
	fWindow->SetSettings(&settings);
	BRect after = WindowFrame();
	EXPECT_EQ(after.LeftTop(), before.LeftTop());
	EXPECT_GT(after.Width(), before.Width());
	EXPECT_GT(after.Height(), before.Height());
	tool_tip_settings back;
	fWindow->GetSettings(&back);
	EXPECT_EQ(back.font.Size(), 24);

	// Sizes are whole pixels, cut toward zero.
	settings.font.SetSize(13.7f);
	fWindow->SetSettings(&settings);
	font_height m;
	settings.font.GetHeight(&m);
	float w = settings.font.StringWidth(kShort) + 8;
	float h = m.ascent + m.descent + m.leading + 6;
	EXPECT_EQ(WindowFrame(), BRect(110, 116, 110 + std::trunc(w), 116 + std::trunc(h)));
}

} // namespace
