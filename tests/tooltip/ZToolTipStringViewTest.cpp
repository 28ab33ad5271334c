// The path line's tooltip requests, as the application receives them: only
// for a cut text, in the active window, with the pointer inside; one
// withdrawal per request, on leaving, on deactivation and on destruction;
// the places in screen coordinates wherever the window is.

#include <cmath>
#include <string>
#include <vector>

#include <Font.h>
#include <MessageCodes.h>
#include <ZToolTipStringView.h>

#include "ViewsTestSupport.h"

namespace {

const char* const kPath = "/home/someone/Videos/holiday at the sea, day two.mkv";

class ZToolTipStringViewTest : public ViewsTest {
protected:
	static float TextWidth(const char* text) { return be_plain_font->StringWidth(text); }
	static float LineHeight()
	{
		font_height height;
		be_plain_font->GetHeight(&height);
		return height.ascent + height.descent;
	}

	// A window at (100, 100) with one path line at (10, 10) in it, as wide
	// as given.
	RecordingWindow* OpenLine(const char* text, float width, ZToolTipStringView** line,
		BRect frame = BRect(100, 100, 399, 199))
	{
		return Open(frame, [&](BView* panel) {
			*line = new ZToolTipStringView(BRect(10, 10, 10 + width, 10 + LineHeight()), "file",
				text, B_FOLLOW_ALL, B_WILL_DRAW | B_NAVIGABLE);
			panel->AddChild(*line);
		});
	}

	static void PointAt(BPoint screen)
	{
		HeadlessScreen::MovePointer(screen);
		Idle();
	}

	std::vector<BMessage> Requests() const
	{
		std::vector<BMessage> requests;
		for (const BMessage& message : App()->Messages()) {
			if (message.what == TOOL_TIP_START || message.what == TOOL_TIP_STOP)
				requests.push_back(message);
		}
		return requests;
	}
	std::vector<uint32> Codes() const
	{
		std::vector<uint32> codes;
		for (const BMessage& message : Requests())
			codes.push_back(message.what);
		return codes;
	}
};

constexpr uint32 kStart = TOOL_TIP_START;
constexpr uint32 kStop = TOOL_TIP_STOP;

TEST_F(ZToolTipStringViewTest, OnlyACutTextAsksForATip)
{
	const float exact = TextWidth(kPath);
	ASSERT_GT(exact, 20);
	struct Case {
		const char* what;
		const char* text;
		float width;
		bool asks;
	};
	const Case cases[] = {
		{"as wide as the text", kPath, exact, false},
		{"one unit narrower", kPath, exact - 1, true},
		{"much narrower", kPath, 60, true},
		{"wider", kPath, exact + 40, false},
		{"an empty text", "", 60, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		ZToolTipStringView* line = nullptr;
		RecordingWindow* window = OpenLine(c.text, c.width, &line);
		App()->Clear();
		PointAt(ScreenPoint(line, BPoint(5, 3)));
		PointAt(ScreenPoint(line, BPoint(7, 4)));
		PointAt(ScreenPoint(window->Panel(), BPoint(200, 80)));
		std::vector<uint32> expected;
		if (c.asks)
			expected = {kStart, kStop};
		EXPECT_EQ(Codes(), expected);
		Close(window);
	}
}

TEST_F(ZToolTipStringViewTest, TheRequestSaysWhereInScreenCoordinates)
{
	ZToolTipStringView* line = nullptr;
	RecordingWindow* window = OpenLine(kPath, 120, &line);
	const float h = LineHeight();
	// Moved by the program, then by the user dragging its tab: the places
	// follow the window.
	const std::pair<const char*, BPoint> moves[] = {
		{"where it opened", BPoint(100, 100)},
		{"moved by the program", BPoint(300, 250)},
		{"moved by the user", BPoint(520, 140)},
	};
	for (const auto& [what, leftTop] : moves) {
		SCOPED_TRACE(what);
		if (leftTop != BPoint(100, 100)) {
			if (std::string(what) == "moved by the program")
				Locked(window, [&] { window->MoveTo(leftTop); });
			else
				HeadlessScreen::UserMove(window->ServerToken(), leftTop);
			Idle();
		}
		App()->Clear();
		BPoint pointer(leftTop.x + 10 + 33, leftTop.y + 10 + 4);
		PointAt(pointer);
		std::vector<BMessage> requests = Requests();
		ASSERT_EQ(requests.size(), 1u);
		const BMessage& request = requests[0];
		EXPECT_EQ(request.what, TOOL_TIP_START);
		BPoint start;
		BRect bounds;
		const char* text = nullptr;
		ASSERT_EQ(request.FindPoint("start", &start), B_OK);
		ASSERT_EQ(request.FindRect("bounds", &bounds), B_OK);
		ASSERT_EQ(request.FindString("string", &text), B_OK);
		EXPECT_EQ(start, pointer);
		EXPECT_EQ(bounds, BRect(leftTop.x + 10, leftTop.y + 10, leftTop.x + 130,
			leftTop.y + 10 + h));
		EXPECT_STREQ(text, kPath);
		PointAt(BPoint(leftTop.x + 250, leftTop.y + 80));
		EXPECT_EQ(Codes(), (std::vector<uint32>{kStart, kStop}));
	}
}

TEST_F(ZToolTipStringViewTest, OneWithdrawalPerRequest)
{
	ZToolTipStringView* line = nullptr;
	RecordingWindow* window = OpenLine(kPath, 120, &line);
	BPoint outside = ScreenPoint(window->Panel(), BPoint(200, 80));
	BPoint first = ScreenPoint(line, BPoint(5, 3));
	App()->Clear();

	// Moving within the line asks once; "start" is where it was first asked.
	PointAt(first);
	PointAt(ScreenPoint(line, BPoint(50, 5)));
	PointAt(ScreenPoint(line, BPoint(90, 2)));
	ASSERT_EQ(Codes(), (std::vector<uint32>{kStart}));
	BPoint start;
	ASSERT_EQ(Requests()[0].FindPoint("start", &start), B_OK);
	EXPECT_EQ(start, first);
	// Leaving withdraws it, once.
	PointAt(outside);
	PointAt(outside + BPoint(5, 5));
	EXPECT_EQ(Codes(), (std::vector<uint32>{kStart, kStop}));

	// Another window becomes active: the request is withdrawn at once, and
	// the line of an inactive window asks for nothing.
	App()->Clear();
	PointAt(first);
	RecordingWindow* other = Open(BRect(600, 400, 799, 499), [](BView*) {}, "other");
	Locked(other, [&] { other->Activate(); });
	Idle();
	ASSERT_FALSE(Locked(line, [&] { return window->IsActive(); }));
	EXPECT_EQ(Codes(), (std::vector<uint32>{kStart, kStop}));
	PointAt(ScreenPoint(line, BPoint(20, 3)));
	PointAt(ScreenPoint(line, BPoint(30, 3)));
	EXPECT_EQ(Codes(), (std::vector<uint32>{kStart, kStop}));

	// Active again: the next movement asks again. Destroying the line with
	// the request outstanding withdraws it.
	HeadlessScreen::UserActivate(window->ServerToken());
	Idle();
	PointAt(ScreenPoint(line, BPoint(40, 3)));
	EXPECT_EQ(Codes(), (std::vector<uint32>{kStart, kStop, kStart}));
	Locked(window, [&] {
		line->RemoveSelf();
		delete line;
	});
	Idle();
	EXPECT_EQ(Codes(), (std::vector<uint32>{kStart, kStop, kStart, kStop}));
}

TEST_F(ZToolTipStringViewTest, DestructionWithdrawsOnlyAnOutstandingRequest)
{
	for (bool outstanding : {false, true}) {
		SCOPED_TRACE(outstanding ? "a request outstanding" : "none outstanding");
		ZToolTipStringView* line = nullptr;
		RecordingWindow* window = OpenLine(kPath, 120, &line);
		App()->Clear();
		if (outstanding)
			PointAt(ScreenPoint(line, BPoint(5, 3)));
		// The window goes, and its views with it.
		Close(window);
		Idle();
		std::vector<uint32> expected;
		if (outstanding)
			expected = {kStart, kStop};
		EXPECT_EQ(Codes(), expected);
	}
}

TEST_F(ZToolTipStringViewTest, ANewTextIsOfferedOnlyAfterThePointerCameBack)
{
	ZToolTipStringView* line = nullptr;
	RecordingWindow* window = OpenLine("/short", 120, &line);
	App()->Clear();
	PointAt(ScreenPoint(line, BPoint(5, 3)));
	EXPECT_TRUE(Codes().empty());
	// The text grows while the pointer rests there: asked at the next
	// movement, measured afresh.
	Locked(line, [&] { line->SetText(kPath); });
	PointAt(ScreenPoint(line, BPoint(6, 3)));
	ASSERT_EQ(Codes(), (std::vector<uint32>{kStart}));
	// It changes again while asked: nothing new until the pointer has left
	// and come back.
	const char* later = "/mnt/elsewhere/another movie with a long name, part three.mkv";
	Locked(line, [&] { line->SetText(later); });
	PointAt(ScreenPoint(line, BPoint(8, 3)));
	EXPECT_EQ(Codes(), (std::vector<uint32>{kStart}));
	PointAt(ScreenPoint(window->Panel(), BPoint(200, 80)));
	PointAt(ScreenPoint(line, BPoint(8, 3)));
	std::vector<BMessage> requests = Requests();
	ASSERT_EQ(requests.size(), 3u);
	const char* text = nullptr;
	ASSERT_EQ(requests[0].FindString("string", &text), B_OK);
	EXPECT_STREQ(text, kPath);
	ASSERT_EQ(requests[2].FindString("string", &text), B_OK);
	EXPECT_STREQ(text, later);
}

} // namespace
