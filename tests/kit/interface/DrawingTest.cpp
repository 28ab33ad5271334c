// What views draw, read back pixel by pixel from the headless display:
// strokes and rectangles on inclusive coordinates, text on its baseline, and
// a view bitmap scaled into its destination.

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <Bitmap.h>
#include <DirtyRects.h>
#include <Font.h>

#include "HeadlessHarness.h"

namespace {

// Pixels are compared as 0xRRGGBB, with any top byte masked off before the comparison.
constexpr uint32 kWhite = 0xffffff;
constexpr uint32 kBlack = 0x000000;

// Draws whatever the test hands it, on white.
class Canvas : public BView {
public:
	explicit Canvas(BRect frame, std::function<void(BView*)> paint = nullptr)
		: BView(frame, "canvas", B_FOLLOW_NONE, B_WILL_DRAW), fPaint(std::move(paint))
	{
		// The white background is what Ink() counts as "no ink", so a canvas in another colour
		// would report its whole area as drawn.
		SetViewColor(255, 255, 255);
		SetLowColor(255, 255, 255);
	}

	// Runs again at each redraw, so values a test captured by reference are read anew each time.
	// That is how a changed colour reaches the screen after Invalidate().
	void Draw(BRect) override
	{
		// Tests that show only a view bitmap pass nullptr, and calling an empty std::function
		// would throw.
		if (fPaint)
			fPaint(this);
	}

private:
	std::function<void(BView*)> fPaint;
};

class DrawingTest : public HeadlessTest {
protected:
	// A window whose content is one canvas at the window's left top.
	BWindow* ShowCanvas(std::function<void(BView*)> paint, BView** canvas = nullptr)
	{
		// BRect includes both ends: 50 to 349 is 300 pixels and 50 to 299 is 250. The canvas
		// below, 0 to 299 by 0 to 249, fills the content exactly, so view and window coordinates
		// are the same and tests can use one set of numbers for both.
		BWindow* window = new BWindow(BRect(50, 50, 349, 299), "Drawing", B_TITLED_WINDOW_LOOK,
			B_NORMAL_WINDOW_FEEL, 0);
		BView* view = new Canvas(BRect(0, 0, 299, 249), std::move(paint));
		window->AddChild(view);
		// Returns once the first drawing is done, so whatever the paint function stored can be
		// read by the caller afterwards.
		ShowAndWait(window);
		if (canvas)
			*canvas = view;
		return window;
	}

	// Every pixel of the window whose colour is not white, as (x, y).
	static std::vector<BPoint> Ink(BWindow* window, BRect area)
	{
		std::vector<uint32> pixels;
		int32 width = 0;
		int32 height = 0;
		std::vector<BPoint> ink;
		// A failed read gives an empty list, which looks like a blank window, so callers must
		// expect or assert some ink.
		if (!HeadlessScreen::ReadPixels(window->ServerToken(), &pixels, &width, &height))
			return ink;
		// Only the far ends are clipped to the window, so the area must not begin at negative
		// coordinates. Points come out row by row, left to right, and lists compared with the
		// result must keep that order.
		for (int32 y = int32(area.top); y <= int32(area.bottom) && y < height; y++) {
			for (int32 x = int32(area.left); x <= int32(area.right) && x < width; x++) {
				if ((pixels[size_t(y) * size_t(width) + size_t(x)] & 0xffffff) != kWhite)
					ink.push_back(BPoint(x, y));
			}
		}
		return ink;
	}

	// Lists points in the same order as Ink(). For (30, 30, 40, 35), 11 by 6 pixels, edgesOnly
	// gives 30 points: two rows of 11 and two ends on each of the 4 rows between.
	static std::vector<BPoint> RectPoints(BRect r, bool edgesOnly)
	{
		std::vector<BPoint> points;
		for (int32 y = int32(r.top); y <= int32(r.bottom); y++) {
			for (int32 x = int32(r.left); x <= int32(r.right); x++) {
				// Whole numbers are compared with the float edges, so an edge at a fractional
				// coordinate would not be found.
				bool edge = x == r.left || x == r.right || y == r.top || y == r.bottom;
				if (edge || !edgesOnly)
					points.push_back(BPoint(x, y));
			}
		}
		return points;
	}
};

// A 32-bit bitmap in four quadrants, one colour each (B_RGB32 is B, G, R, A
// in memory).
std::unique_ptr<BBitmap> quadrants(int32 width, int32 height, const uint32 colours[4])
{
	// The last coordinate is inclusive, hence the minus one: width 50 gives 0 to 49.
	auto bitmap = std::make_unique<BBitmap>(BRect(0, 0, width - 1, height - 1), B_RGB32);
	if (!bitmap->IsValid())
		return bitmap;
	auto* bits = static_cast<uint8*>(bitmap->Bits());
	for (int32 y = 0; y < height; y++) {
		// Steps by the bitmap's own row length rather than by width times 4, so padding at the end
		// of a row would do no harm.
		auto* row = reinterpret_cast<uint32*>(bits + size_t(y) * size_t(bitmap->BytesPerRow()));
		for (int32 x = 0; x < width; x++) {
			// Numbers the quadrants left to right, then down. At 50 x 40, the point (30, 10) gives
			// 0 + 1 = 1 and (0, 20) gives 2 + 0 = 2.
			int quadrant = (y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0);
			row[x] = 0xff000000u | colours[quadrant];
		}
	}
	return bitmap;
}

} // namespace

TEST_F(DrawingTest, StrokesAndRectanglesCoverBothEndsExactly)
{
	struct Case {
		const char* what;
		std::function<void(BView*)> paint;
		std::vector<BPoint> expected;
	};
	std::vector<BPoint> diagonal;
	for (int32 i = 0; i <= 5; i++)
		diagonal.push_back(BPoint(20 + i, 30 + i));
	std::vector<BPoint> vertical;
	for (int32 y = 40; y <= 44; y++)
		vertical.push_back(BPoint(7, y));
	// Expected points follow Ink()'s order, not the stroke's, so the line drawn upwards from 44 to
	// 40 is still listed from 40 to 44. The last case keeps 5 x 5 pixels of its rectangle, because
	// the view ends at (299, 249).
	const Case cases[] = {
		{"horizontal line", [](BView* v) { v->StrokeLine(BPoint(10, 10), BPoint(14, 10)); },
			{BPoint(10, 10), BPoint(11, 10), BPoint(12, 10), BPoint(13, 10), BPoint(14, 10)}},
		{"vertical line, drawn upwards",
			[](BView* v) { v->StrokeLine(BPoint(7, 44), BPoint(7, 40)); }, vertical},
		{"diagonal", [](BView* v) { v->StrokeLine(BPoint(20, 30), BPoint(25, 35)); }, diagonal},
		{"one-point line", [](BView* v) { v->StrokeLine(BPoint(3, 3), BPoint(3, 3)); },
			{BPoint(3, 3)}},
		{"line from the pen",
			[](BView* v) {
				v->MovePenTo(60, 5);
				v->StrokeLine(BPoint(61, 5));
			},
			{BPoint(60, 5), BPoint(61, 5)}},
		{"stroked rectangle", [](BView* v) { v->StrokeRect(BRect(30, 30, 40, 35)); },
			RectPoints(BRect(30, 30, 40, 35), true)},
		{"filled rectangle", [](BView* v) { v->FillRect(BRect(50, 50, 52, 53)); },
			RectPoints(BRect(50, 50, 52, 53), false)},
		{"filled 1x1 rectangle", [](BView* v) { v->FillRect(BRect(9, 9, 9, 9)); },
			{BPoint(9, 9)}},
		{"rectangle cut by the view's edge",
			[](BView* v) { v->FillRect(BRect(295, 245, 320, 260)); },
			RectPoints(BRect(295, 245, 299, 249), false)},
	};
	for (const Case& c : cases) {
		BWindow* window = ShowCanvas(c.paint);
		// Compares the whole canvas, so a stray pixel anywhere fails as surely as a lacking one.
		EXPECT_EQ(Ink(window, BRect(0, 0, 299, 249)), c.expected) << c.what;
		// Ink() tells only that a pixel is not white, so the colour needs its own check. It reads
		// the first expected point, so no case may have an empty list.
		EXPECT_EQ(Pixel(window, int32(c.expected[0].x), int32(c.expected[0].y)), kBlack)
			<< c.what << ": the high colour";
		QuitWindow(window);
	}
}

TEST_F(DrawingTest, ColoursAndInvalidateRedraw)
{
	rgb_color colour = {200, 30, 60, 255};
	BView* canvas = nullptr;
	BWindow* window = ShowCanvas([&](BView* v) {
		v->SetHighColor(colour);
		v->FillRect(BRect(0, 0, 9, 9));
		v->SetHighColor(0, 0, 255);
		v->StrokeLine(BPoint(0, 20), BPoint(9, 20));
	}, &canvas);
	// 200, 30, 60 in hexadecimal is c8, 1e, 3c.
	EXPECT_EQ(Pixel(window, 5, 5), 0xc81e3cu);
	EXPECT_EQ(Pixel(window, 9, 20), 0x0000ffu);
	EXPECT_EQ(Pixel(window, 10, 10), kWhite);

	// The colour changes under the window's lock because the paint function reads it while the
	// window draws.
	Locked(window, [&] {
		colour = make_color(0, 128, 0);
		// The paint function still fills 0 to 9, but drawing is clipped to the invalidated 0 to 4,
		// so (7, 7) keeps the old colour.
		canvas->Invalidate(BRect(0, 0, 4, 4));
	});
	WaitIdle();
	// Only the invalidated part is redrawn.
	EXPECT_EQ(Pixel(window, 2, 2), 0x008000u);
	EXPECT_EQ(Pixel(window, 7, 7), 0xc81e3cu);
}

// A row of a list and the preview changed together: both are redrawn, and
// nothing between them. The view under both draws once, clipped to the two;
// a view that lies between them is not asked to draw at all.
TEST_F(DrawingTest, TwoPlacesInvalidatedTogetherRedrawOnlyThemselves)
{
	class Counted : public BView {
	public:
		explicit Counted(BRect frame) : BView(frame, "between", B_FOLLOW_NONE, B_WILL_DRAW)
		{
			SetViewColor(0, 0, 255);
		}
		void Draw(BRect) override { draws++; }
		int draws = 0;
	};
	rgb_color colour = {200, 30, 60, 255};
	std::vector<BRect> updates;
	BView* canvas = nullptr;
	BWindow* window = ShowCanvas([&](BView* v) {
		// One entry is added per Draw() call, so the list's size is the number of redraws.
		updates.push_back(v->Bounds() & v->Window()->Bounds());
		v->SetHighColor(colour);
		// Fills everything on purpose: only the clipping can keep the new colour out of the space
		// between the two places.
		v->FillRect(v->Bounds());
	}, &canvas);
	auto* between = new Counted(BRect(60, 60, 159, 159));
	Locked(window, [&] { canvas->AddChild(between); });
	// Lets the drawing caused by adding the child finish, so that it is not counted after the
	// reset below.
	WaitIdle();

	const BRect row(0, 16, 199, 31);
	const BRect preview(210, 200, 289, 239);
	// Both places are invalidated under one lock, so the window cannot draw between the two calls
	// and must handle them together.
	Locked(window, [&] {
		updates.clear();
		between->draws = 0;
		colour = make_color(0, 128, 0);
		canvas->Invalidate(row);
		canvas->Invalidate(preview);
	});
	WaitIdle();
	Locked(window, [&] {
		EXPECT_EQ(updates.size(), 1u);
		EXPECT_EQ(between->draws, 0);
	});
	// Each point lies inside the rectangle that spans both places, (0, 16) to (289, 239). Had the
	// two been merged into it, the three points expected in the old colour would have turned
	// green. The child would be blue either way, which is why its draws are counted above.
	const struct {
		const char* what;
		BPoint where;
		uint32 colour;
	} cases[] = {
		{"the row", BPoint(5, 20), 0x008000u},
		{"the row's far end", BPoint(199, 31), 0x008000u},
		{"the preview", BPoint(250, 220), 0x008000u},
		{"below the row", BPoint(5, 32), 0xc81e3cu},
		{"between, right of the row", BPoint(205, 100), 0xc81e3cu},
		{"left of the preview", BPoint(209, 220), 0xc81e3cu},
		{"the view between", BPoint(100, 100), 0x0000ffu},
	};
	for (const auto& c : cases)
		EXPECT_EQ(Pixel(window, int32(c.where.x), int32(c.where.y)), c.colour) << c.what;
}

TEST(DirtyRectsTest, RectanglesThatMeetOrLieCloseAreJoinedAndTooManyBecomeOne)
{
	const struct {
		const char* what;
		std::vector<BRect> included;
		std::vector<BRect> expected;
	} cases[] = {
		{"nothing", {}, {}},
		{"an invalid rectangle is no change", {BRect()}, {}},
		{"apart, they stay apart", {BRect(0, 0, 9, 9), BRect(20, 20, 29, 29)},
			{BRect(0, 0, 9, 9), BRect(20, 20, 29, 29)}},
		{"side by side: their bounds are what they cover",
			{BRect(0, 0, 9, 9), BRect(10, 0, 19, 9)}, {BRect(0, 0, 19, 9)}},
		{"a little apart: the gap is worth drawing",
			{BRect(0, 0, 99, 99), BRect(0, 104, 99, 199)}, {BRect(0, 0, 99, 199)}},
		{"overlapping ones become their bounds", {BRect(0, 0, 9, 9), BRect(5, 5, 14, 14)},
			{BRect(0, 0, 14, 14)}},
		{"a join that reaches a third takes it in too",
			{BRect(0, 0, 9, 9), BRect(20, 0, 29, 9), BRect(8, 0, 21, 3)},
			{BRect(0, 0, 29, 9)}},
		{"inside another", {BRect(0, 0, 99, 99), BRect(10, 10, 20, 20)},
			{BRect(0, 0, 99, 99)}},
	};
	// Order of inclusion matters in the case with three: the first two are apart until (8, 0, 21,
	// 3) overlaps both. Joined with the first it reaches x = 21, which meets the second at 20, so
	// the result must be checked again against those already held.
	for (const auto& c : cases) {
		DirtyRects dirty;
		for (const BRect& r : c.included)
			dirty.Include(r);
		EXPECT_EQ(dirty.Rects(), c.expected) << c.what;
	}

	// One row after another, apart: past a handful they are one rectangle.
	DirtyRects rows;
	for (int i = 0; i < 20; i++)
		rows.Include(BRect(0, i * 20, 99, i * 20 + 9));
	// Rows are 10 high with gaps of 10, and the last one ends at 19 * 20 + 9 = 389. The exact
	// number of rectangles is left open; what counts is that there are fewer than 20 and no row is
	// lost.
	EXPECT_LT(rows.Rects().size(), 20u);
	EXPECT_EQ(rows.Bounds(), BRect(0, 0, 99, 389));
	for (int i = 0; i < 20; i++) {
		BRect row(0, i * 20, 99, i * 20 + 9);
		bool covered = false;
		// The intersection equals the row only if one rectangle holds all of it; a row covered in
		// pieces by two would not pass.
		for (const BRect& r : rows.Rects())
			covered = covered || (r & row) == row;
		EXPECT_TRUE(covered) << i;
	}
}

TEST_F(DrawingTest, TextSitsOnItsBaselineAndMovesThePen)
{
	font_height height;
	be_plain_font->GetHeight(&height);
	float width = be_plain_font->StringWidth("Hxg");
	BPoint penAfter;
	BWindow* window = ShowCanvas([&](BView* v) {
		v->SetFont(be_plain_font);
		v->MovePenTo(20, 100);
		v->DrawString("Hxg");
		// Stored while drawing, and read only after ShowCanvas() has waited for that drawing to
		// end.
		penAfter = v->PenLocation();
	});
	SaveLook(window);
	EXPECT_EQ(penAfter, BPoint(20 + width, 100));

	std::vector<BPoint> ink = Ink(window, BRect(0, 0, 299, 249));
	ASSERT_FALSE(ink.empty());
	// The limits start beyond any real pixel, so the first point replaces all four.
	float top = 1e9f, bottom = -1, left = 1e9f, right = -1;
	for (BPoint p : ink) {
		top = std::min(top, p.y);
		bottom = std::max(bottom, p.y);
		left = std::min(left, p.x);
		right = std::max(right, p.x);
	}
	// "H" stands on the baseline (row 99 is its last row), "g" hangs below.
	EXPECT_LT(bottom, 100 + height.descent + 1);
	// Ink below row 100 can only be the "g", and the upper limit on top further down asks for
	// letters at least 0.6 of the ascent high.
	EXPECT_GT(bottom, 100);
	EXPECT_GE(top, 100 - height.ascent - 1);
	EXPECT_LE(top, 100 - height.ascent * 0.6f);
	EXPECT_GE(left, 20);
	EXPECT_LE(right, 20 + width);
	// The bottom of the "H" is ink, the row under it is not (left stem).
	int32 stem = int32(left);
	// The leftmost ink belongs to the "H", the first letter, so this column runs down its left
	// stem.
	EXPECT_NE(Pixel(window, stem, 99), kWhite);
	EXPECT_EQ(Pixel(window, stem, 100), kWhite);
	// Black text: at least one pixel is fully dark.
	bool dark = false;
	// Smoothed edges come out grey, so one fully black pixel is enough to prove the text colour.
	for (BPoint p : ink)
		dark = dark || Pixel(window, int32(p.x), int32(p.y)) == kBlack;
	EXPECT_TRUE(dark);
}

TEST_F(DrawingTest, ViewBitmapScalesTheWholeFrameIntoItsDestination)
{
	// In the order quadrants() numbers them: top left, top right, bottom left, bottom right.
	const uint32 colours[4] = {0xff0000, 0x00ff00, 0x0000ff, 0xffff00};
	struct Case {
		const char* what;
		int32 width;
		int32 height;
	};
	const Case cases[] = {
		{"a 1080p frame", 1920, 1080},
		{"a frame larger than the screen", 4000, 3000},
		{"a frame smaller than the destination", 50, 40},
	};
	const BRect destination(3, 3, 196, 196);   // 194 x 194 pixels
	for (const Case& c : cases) {
		std::unique_ptr<BBitmap> bitmap = quadrants(c.width, c.height, colours);
		ASSERT_TRUE(bitmap->IsValid()) << c.what;
		BView* canvas = nullptr;
		// Without a paint function, anything not white comes from the view bitmap alone.
		BWindow* window = ShowCanvas(nullptr, &canvas);
		Locked(window, [&] {
			canvas->SetViewBitmap(bitmap.get(), bitmap->Bounds(), destination,
				B_FOLLOW_TOP | B_FOLLOW_LEFT, 0);
		});
		// The view keeps its own copy.
		bitmap.reset();
		WaitIdle();
		// Each corner of the destination shows its quadrant; the frame is
		// squeezed into the square, not cropped.
		EXPECT_EQ(Pixel(window, 3, 3), colours[0]) << c.what;
		EXPECT_EQ(Pixel(window, 196, 3), colours[1]) << c.what;
		EXPECT_EQ(Pixel(window, 3, 196), colours[2]) << c.what;
		EXPECT_EQ(Pixel(window, 196, 196), colours[3]) << c.what;
		// The destination's middle is near 100, so 90 and 110 fall on either side of it. A cropped
		// 4000 x 3000 frame would show the first colour at both, and an unscaled 50 x 40 one would
		// reach neither.
		EXPECT_EQ(Pixel(window, 90, 90), colours[0]) << c.what;
		EXPECT_EQ(Pixel(window, 110, 110), colours[3]) << c.what;
		// Nothing outside it.
		for (BPoint outside : {BPoint(2, 3), BPoint(3, 2), BPoint(197, 196), BPoint(196, 197)})
			EXPECT_EQ(Pixel(window, int32(outside.x), int32(outside.y)), kWhite) << c.what;

		// Redrawn from the copy after the original is gone.
		Locked(window, [&] { canvas->Invalidate(); });
		WaitIdle();
		EXPECT_EQ(Pixel(window, 196, 196), colours[3]) << c.what << ", redrawn";
		QuitWindow(window);
	}
}

TEST_F(DrawingTest, ViewBitmapOfOnePixelAndOfNothing)
{
	// Inclusive coordinates make this one pixel, not an empty bitmap.
	BBitmap one(BRect(0, 0, 0, 0), B_RGB32);
	ASSERT_TRUE(one.IsValid());
	*static_cast<uint32*>(one.Bits()) = 0xff336699u;
	BView* canvas = nullptr;
	BWindow* window = ShowCanvas(nullptr, &canvas);
	Locked(window, [&] {
		canvas->SetViewBitmap(&one, one.Bounds(), BRect(3, 3, 196, 196),
			B_FOLLOW_TOP | B_FOLLOW_LEFT, 0);
	});
	WaitIdle();
	// First, middle and last pixel of the destination: a single source pixel has to fill it all.
	for (BPoint p : {BPoint(3, 3), BPoint(100, 100), BPoint(196, 196)})
		EXPECT_EQ(Pixel(window, int32(p.x), int32(p.y)), 0x336699u);
	EXPECT_EQ(Pixel(window, 197, 197), kWhite);

	// An invalid bitmap clears the picture instead of drawing garbage.
	BBitmap empty(BRect(), B_RGB32);
	EXPECT_FALSE(empty.IsValid());
	Locked(window, [&] {
		// The source and destination rectangles are valid here, so only the bitmap's own state can
		// stop the drawing.
		canvas->SetViewBitmap(&empty, BRect(0, 0, 10, 10), BRect(3, 3, 196, 196),
			B_FOLLOW_TOP | B_FOLLOW_LEFT, 0);
	});
	WaitIdle();
	// This point showed 0x336699 before, so white proves that the old picture is gone.
	EXPECT_EQ(Pixel(window, 100, 100), kWhite);
}
