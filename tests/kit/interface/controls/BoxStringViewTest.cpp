/*
 * Checks by reading pixels back from the headless screen how a string view and a box draw. Each
 * test builds its views through Open, changes them with the window locked, then calls Idle so that
 * the redraw is finished before Pixel samples it. Sample points are local to the view, so the
 * expected columns follow from the frames given here.
 */
#include <cmath>

#include "Bitmap.h"
#include "Box.h"
#include "ControlsTestSupport.h"
#include "StringView.h"

TEST_F(ControlsTest, StringViewCutsOnScreenButKeepsTheWholeText)
{
	const char* path = "/home/someone/Videos/a movie with a very long name indeed.mkv";
	BStringView* line = nullptr;
	RecordingWindow* window = Open(BRect(100, 100, 399, 199), [&](BView* panel) {
		auto* box = new BBox(BRect(10, 10, 160, 50), "box");
		box->SetLabel("Movie File");
		// Spans x 3 to 147, so its local columns run from 0 to 144 and 145 is the first one
		// outside.
		line = new BStringView(BRect(3, 18, 147, 33), "file", "Drop Movie File Here");
		box->AddChild(line);
		panel->AddChild(box);
	});
	Locked(line, [&] { line->SetText(path); return 0; });
	Idle();
	EXPECT_STREQ(Locked(line, [&] { return line->Text(); }), path);
	// Guards the pixel checks below: text that fitted in 144 would never need cutting.
	EXPECT_GT(Locked(line, [&] { return line->StringWidth(path); }), 144.0f);
	// Text reaches the right edge of the line and nothing past it: the box's
	// panel colour lies just beyond.
	bool inkAtEdge = false;
	// Either column may fall between glyphs, so ink in one of them on any row is enough.
	for (int32 y = 0; y <= 15; y++) {
		if (Pixel(line, BPoint(140, float(y))) != Rgb(ControlLook::kPanel)
			|| Pixel(line, BPoint(144, float(y))) != Rgb(ControlLook::kPanel))
			inkAtEdge = true;
	}
	EXPECT_TRUE(inkAtEdge);
	for (int32 y = 0; y <= 15; y++)
		EXPECT_EQ(Pixel(line, BPoint(145, float(y))), Rgb(ControlLook::kPanel));
	Save(window, "string_view_cut");
}

TEST_F(ControlsTest, BoxDrawsItsBorderOverItsViewBitmap)
{
	BBox* box = nullptr;
	RecordingWindow* window = Open(BRect(100, 100, 399, 299), [&](BView* panel) {
		box = new BBox(BRect(10, 10, 110, 110), "image", B_FOLLOW_LEFT | B_FOLLOW_TOP,
			B_WILL_DRAW, B_FANCY_BORDER);
		panel->AddChild(box);
	});
	// A red frame scaled into the whole box.
	BBitmap bitmap(BRect(0, 0, 63, 35), B_RGB32);
	uint32* bits = static_cast<uint32*>(bitmap.Bits());
	// BitsLength counts bytes, and each pixel takes four.
	for (int32 i = 0; i < bitmap.BitsLength() / 4; i++)
		bits[i] = 0x00ff0000;
	Locked(box, [&] {
		box->SetViewBitmap(&bitmap, bitmap.Bounds(), box->Bounds(), B_FOLLOW_LEFT | B_FOLLOW_TOP,
			B_TILE_BITMAP);
		box->Invalidate();
		return 0;
	});
	Idle();
	EXPECT_EQ(Pixel(box, BPoint(50, 50)), 0xff0000u);
	EXPECT_EQ(Pixel(box, BPoint(3, 3)), 0xff0000u);
	// The fancy border's two lines lie over the picture.
	EXPECT_EQ(Pixel(box, BPoint(0, 50)), Rgb(ControlLook::kShadow));
	EXPECT_EQ(Pixel(box, BPoint(1, 50)), Rgb(ControlLook::kLight));
	// The box is 100 wide, so its last column is 100. Both sides run shadow then light from left
	// to right, not mirrored.
	EXPECT_EQ(Pixel(box, BPoint(100, 50)), Rgb(ControlLook::kLight));
	EXPECT_EQ(Pixel(box, BPoint(99, 50)), Rgb(ControlLook::kShadow));
	Save(window, "box_bitmap");

	// A label sits in a gap of the top edge.
	Locked(box, [&] { box->ClearViewBitmap(); box->SetLabel("Save Here"); return 0; });
	Idle();
	font_height fh;
	Locked(box, [&] { box->GetFontHeight(&fh); return 0; });
	// The top line runs through the label's middle: ascent 9.3 and descent 2.6 round up to 10 and
	// 3, giving row 6.
	float edge = std::floor((std::ceil(fh.ascent) + std::ceil(fh.descent)) / 2);
	EXPECT_EQ(Pixel(box, BPoint(2, edge)), Rgb(ControlLook::kShadow));
	EXPECT_EQ(Pixel(box, BPoint(90, edge)), Rgb(ControlLook::kShadow));
	EXPECT_EQ(Pixel(box, BPoint(7, edge)), Rgb(ControlLook::kPanel));
}
