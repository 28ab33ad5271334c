// What the tip looks like: a black frame, a bevel light on the left and top
// and dark on the right and bottom, the text in black on yellow, and a text
// too wide for the screen cut at its end with an ellipsis.

#include <string>
#include <vector>

#include <Font.h>
#include <HeadlessScreen.h>

#include "ToolTipFixture.h"

namespace {

const uint32 kBlack = 0x000000;
const uint32 kYellow = 0xffcb00;
const uint32 kLight = 0xffff50;
const uint32 kDark = 0xaf7b00;

struct Picture {
	std::vector<uint32> pixels;
	int32 width = 0;
	int32 height = 0;
	uint32 at(int32 x, int32 y) const { return pixels[size_t(y) * width + x] & 0xffffff; }
};

Picture read(BWindow* window)
{
	Picture picture;
	EXPECT_TRUE(HeadlessScreen::ReadPixels(window->ServerToken(), &picture.pixels,
		&picture.width, &picture.height));
	return picture;
}

// Draws a text where the tip draws its own, on the tip's background, for
// comparison.
class ReferenceView : public BView {
public:
	ReferenceView(BRect frame, std::string text)
		: BView(frame, "reference", B_FOLLOW_ALL, B_WILL_DRAW), fText(std::move(text))
	{
		SetViewColor(255, 203, 0);
	}
	void Draw(BRect) override
	{
		font_height m;
		be_plain_font->GetHeight(&m);
		SetLowColor(255, 203, 0);
		SetHighColor(0, 0, 0);
		DrawString(fText.c_str(), BPoint(5, m.ascent + 3));
	}

private:
	std::string fText;
};

class ToolTipDrawingTest : public ToolTipTest {
protected:
	// Requests a tip with the pointer resting inside and lets it show.
	Picture ShowTip(const char* text)
	{
		Go(BPoint(100, 100), BRect(50, 90, 400, 110), text);
		Pass(1000000, BPoint(100, 100));
		Pass(1500001, BPoint(100, 100));
		WithTip([](tool_tip& tip) { EXPECT_TRUE(tip.visible); });
		return read(fWindow);
	}

	// The frame and the bevel, all around.
	static void ExpectFrameAndBevel(const Picture& p)
	{
		const int32 r = p.width - 1;
		const int32 b = p.height - 1;
		for (int32 x = 0; x <= r; x++) {
			EXPECT_EQ(p.at(x, 0), kBlack) << x;
			EXPECT_EQ(p.at(x, b), kBlack) << x;
		}
		for (int32 y = 0; y <= b; y++) {
			EXPECT_EQ(p.at(0, y), kBlack) << y;
			EXPECT_EQ(p.at(r, y), kBlack) << y;
		}
		// The left and right sides take the corners of the inner ring.
		for (int32 y = 1; y <= b - 1; y++) {
			EXPECT_EQ(p.at(1, y), kLight) << y;
			EXPECT_EQ(p.at(r - 1, y), kDark) << y;
		}
		for (int32 x = 2; x <= r - 2; x++) {
			EXPECT_EQ(p.at(x, 1), kLight) << x;
			EXPECT_EQ(p.at(x, b - 1), kDark) << x;
		}
	}

	// Pixels inside the bevel that are not the background.
	static int32 InkColumns(const Picture& p, int32* first, int32* last)
	{
		int32 count = 0;
		*first = p.width;
		*last = -1;
		for (int32 x = 2; x <= p.width - 3; x++) {
			for (int32 y = 2; y <= p.height - 3; y++) {
				if (p.at(x, y) != kYellow) {
					count++;
					*first = std::min(*first, x);
					*last = std::max(*last, x);
				}
			}
		}
		return count;
	}
};

TEST_F(ToolTipDrawingTest, FrameBevelBackgroundAndText)
{
	const char text[] = "/home/ada/Movies/holiday.mkv";
	Picture p = ShowTip(text);
	SaveLook(fWindow);
	float width = be_plain_font->StringWidth(text);
	ASSERT_EQ(p.width, int32(width + 8) + 1);
	ExpectFrameAndBevel(p);
	// The background between the bevel and the text's start.
	for (int32 x = 2; x <= 4; x++)
		for (int32 y = 2; y <= p.height - 3; y++)
			EXPECT_EQ(p.at(x, y), kYellow) << x << "," << y;
	// The text: black ink, from x = 5 on and no further than its width.
	int32 first = 0;
	int32 last = 0;
	EXPECT_GT(InkColumns(p, &first, &last), 50);
	EXPECT_GE(first, 5);
	EXPECT_LE(last, 5 + int32(width));
	int32 darkest = 0xffffff;
	for (int32 x = first; x <= last; x++)
		for (int32 y = 2; y <= p.height - 3; y++)
			darkest = std::min<int32>(darkest, int32(p.at(x, y)));
	EXPECT_EQ(darkest, int32(kBlack));
}

// A path in Japanese, whose letters come from another font than the plain
// one: the tip is as wide as they are measured, and they are drawn to its
// end, not as narrower boxes.
TEST_F(ToolTipDrawingTest, LettersFromAnotherFontFillTheMeasuredWidth)
{
	// /home/ada/ビデオ/夏休みの思い出.mkv
	const char text[] = "/home/ada/\xe3\x83\x93\xe3\x83\x87\xe3\x82\xaa/\xe5\xa4\x8f"
		"\xe4\xbc\x91\xe3\x81\xbf\xe3\x81\xae\xe6\x80\x9d\xe3\x81\x84\xe5\x87\xba.mkv";
	Picture p = ShowTip(text);
	SaveLook(fWindow);
	float width = be_plain_font->StringWidth(text);
	ASSERT_EQ(p.width, int32(width + 8) + 1);
	ExpectFrameAndBevel(p);
	int32 first = 0;
	int32 last = 0;
	EXPECT_GT(InkColumns(p, &first, &last), 100);
	EXPECT_GE(first, 5);
	EXPECT_LE(last, 5 + int32(width));
	// ".mkv" ends the text: its last ink lies within a letter of the end.
	EXPECT_GE(last, 5 + int32(width) - int32(be_plain_font->StringWidth("v")) - 1);
	// Each ideograph is a full square: the text is far wider than its
	// count of letters in boxes would be.
	EXPECT_GT(width, be_plain_font->StringWidth("/home/ada/") + 10 * (be_plain_font->Size() - 1)
		+ be_plain_font->StringWidth("/.mkv") - 1);
}

TEST_F(ToolTipDrawingTest, EmptyTextIsFrameAndBevelOnly)
{
	Picture p = ShowTip("");
	ASSERT_EQ(p.width, 9);
	ExpectFrameAndBevel(p);
	int32 first = 0;
	int32 last = 0;
	EXPECT_EQ(InkColumns(p, &first, &last), 0);
}

// Wider than the screen: the window is narrowed to the screen and the text
// ends in whole characters and an ellipsis, exactly as the same cut text
// drawn on its own.
TEST_F(ToolTipDrawingTest, NarrowedTipEndsInAnEllipsis)
{
	std::string text = "/home/ada";
	while (be_plain_font->StringWidth(text.c_str()) < 1300)
		text += "/a-folder-with-a-long-name";
	Picture p = ShowTip(text.c_str());
	SaveLook(fWindow);
	ASSERT_EQ(p.width, 1020);
	ExpectFrameAndBevel(p);

	// The longest beginning of the text that fits the tip with the ellipsis.
	const float room = float(p.width - 1) - 7;
	std::string cut;
	for (size_t n = text.size(); n > 0; n--) {
		cut = text.substr(0, n) + "\u2026";
		if (be_plain_font->StringWidth(cut.c_str()) <= room)
			break;
	}
	BWindow* reference = new BWindow(BRect(0, 300, p.width - 1, 300 + p.height - 1),
		"reference", B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
	Locked(reference, [&] {
		reference->AddChild(new ReferenceView(reference->Bounds(), cut));
	});
	ShowAndWait(reference);
	Picture expected = read(reference);
	ASSERT_EQ(expected.width, p.width);
	ASSERT_EQ(expected.height, p.height);
	int32 differing = 0;
	for (int32 y = 2; y <= p.height - 3; y++)
		for (int32 x = 2; x <= p.width - 3; x++)
			differing += p.at(x, y) != expected.at(x, y);
	EXPECT_EQ(differing, 0);
	int32 first = 0;
	int32 last = 0;
	InkColumns(p, &first, &last);
	EXPECT_LE(last, 5 + int32(be_plain_font->StringWidth(cut.c_str())));
	EXPECT_LE(last, p.width - 3);
}

} // namespace
