// The thread that shows and hides the tip, pass by pass, on a clock and a
// pointer that the test sets. Each case is a script of requests and passes
// with what the tip must be after each pass; after every pass the window is
// shown exactly when the record says so, and its Show and Hide calls are
// balanced.

#include <cmath>
#include <string>
#include <vector>

#include "ToolTipFixture.h"

namespace {

// What the tip is after a pass.
enum Expect { kAny, kShown, kHidden, kTimedOut };

struct Step {
	enum Op {
		kGo,        // a request whose "start" is at (x, y)
		kStop,
		kActive,    // the activation notice, "active" = buttons != 0
		kShowOnce,  // settings with show_once
		kDisable,   // settings with enabled false
		kPass,      // a pass at time t with the pointer at (x, y)
		kBusyPass,  // the same, while the test holds the window's lock
	} op;
	bigtime_t t = 0;
	float x = 0;
	float y = 0;
	uint32 buttons = 0;
	Expect expect = kAny;
};

Step go(float x, float y)
{
	return {Step::kGo, 0, x, y};
}
Step stop()
{
	return {Step::kStop};
}
Step active(bool on)
{
	return {Step::kActive, 0, 0, 0, on ? 1u : 0u};
}
Step show_once()
{
	return {Step::kShowOnce};
}
Step disable()
{
	return {Step::kDisable};
}
Step pass(bigtime_t t, float x, float y, Expect expect, uint32 buttons = 0)
{
	return {Step::kPass, t, x, y, buttons, expect};
}
Step busy_pass(bigtime_t t, float x, float y, Expect expect)
{
	return {Step::kBusyPass, t, x, y, 0, expect};
}

// The requester's rectangle in every case; the pointer rests at (100, 100).
const BRect kHot(50, 90, 400, 110);

// The request is taken up at 1 s, so the tip may show once the clock is
// later than 1.5 s, and a tip shown at 1.5 s + 1 hides once it is later
// than 4.5 s + 1.
const bigtime_t kTakeUp = 1000000;
const bigtime_t kShowAt = 1500000;
const bigtime_t kHideAt = 4500001;

struct Case {
	const char* name;
	std::vector<Step> steps;
	// Where the window's left top must be at the end, if given.
	BPoint leftTop = BPoint(NAN, NAN);
};

const Case kCases[] = {
	{"ShowsAfterTheDelayNotBefore",
		{go(100, 100), pass(kTakeUp, 100, 100, kHidden), pass(kShowAt, 100, 100, kHidden),
			pass(kShowAt + 1, 100, 100, kShown)}},
	{"ShowsAtThePointerNotAtTheStart",
		{go(100, 100), pass(kTakeUp, 100, 100, kHidden),
			pass(kShowAt + 1, 103.6f, 96.2f, kShown)},
		BPoint(113, 112)},
	{"JitterOfFourNeitherDelaysNorHides",
		{go(100, 100), pass(kTakeUp, 100, 100, kHidden), pass(1200000, 104, 96, kHidden),
			pass(1300000, 96.9f, 104.9f, kHidden), pass(kShowAt + 1, 104, 104, kShown),
			pass(2000000, 100, 100, kShown), pass(2100000, 108, 108, kShown)}},
	{"MoveOfFiveOnOneAxisDelays",
		{go(100, 100), pass(kTakeUp, 100, 100, kHidden), pass(1200000, 105, 100, kHidden),
			pass(kShowAt + 1, 105, 100, kHidden), pass(1700000, 105, 100, kHidden),
			pass(1700001, 105, 100, kShown)}},
	// 100 - 95.9 is 4.1, but 100 - 95 on whole coordinates is 5.
	{"MoveCountsOnWholeCoordinates",
		{go(100, 100), pass(kTakeUp, 100, 100, kHidden), pass(1200000, 100, 95.9f, kHidden),
			pass(kShowAt + 1, 100, 95.9f, kHidden), pass(1700001, 100, 95.9f, kShown)}},
	{"MoveOfFiveOnOneAxisHides",
		{go(100, 100), pass(kTakeUp, 100, 100, kHidden), pass(kShowAt + 1, 100, 100, kShown),
			// The pass after the hide sees the move too, and takes the
			// new place as its reference.
			pass(2000000, 100, 105, kHidden), pass(2100000, 100, 105, kHidden),
			pass(2600000, 100, 105, kHidden), pass(2600001, 100, 105, kShown)}},
	{"HoldTimeRunsOutAndTimesOut",
		{go(100, 100), pass(kTakeUp, 100, 100, kHidden), pass(kShowAt + 1, 100, 100, kShown),
			pass(kHideAt, 100, 100, kShown), pass(kHideAt + 1, 100, 100, kTimedOut),
			pass(6000000, 102, 102, kTimedOut), pass(9000000, 100, 100, kTimedOut),
			// A move clears it; the tip comes back after another rest.
			pass(9100000, 105, 100, kHidden), pass(9600000, 105, 100, kHidden),
			pass(9600001, 105, 100, kShown)}},
	{"NewRequestDoesNotClearTimedOut",
		{go(100, 100), pass(kTakeUp, 100, 100, kHidden), pass(kShowAt + 1, 100, 100, kShown),
			pass(kHideAt + 1, 100, 100, kTimedOut), go(100, 100),
			pass(5000000, 100, 100, kTimedOut), pass(7000000, 103, 103, kTimedOut),
			pass(7100000, 100, 105, kHidden), pass(7600001, 100, 105, kShown)}},
	{"ShowOnceShowsOnlyOncePerRequest",
		{show_once(), go(100, 100), pass(kTakeUp, 100, 100, kHidden),
			pass(kShowAt + 1, 100, 100, kShown), pass(2000000, 200, 100, kHidden),
			pass(2100000, 100, 100, kHidden), pass(5000000, 100, 100, kHidden), go(100, 100),
			pass(5100000, 100, 100, kHidden), pass(5600001, 100, 100, kShown)}},
	// The delay counts from the last pass that saw the button down.
	{"ButtonHeldBlocksAndHides",
		{go(100, 100), pass(kTakeUp, 100, 100, kHidden),
			pass(1400000, 100, 100, kHidden, 1), pass(kShowAt + 1, 100, 100, kHidden, 1),
			pass(1600000, 100, 100, kHidden), pass(2000001, 100, 100, kHidden),
			pass(2000002, 100, 100, kShown), pass(2100000, 100, 100, kHidden, 2),
			pass(2600000, 100, 100, kHidden), pass(2600001, 100, 100, kShown)}},
	{"StopHidesUntilTheNextRequest",
		{go(100, 100), pass(kTakeUp, 100, 100, kHidden), pass(kShowAt + 1, 100, 100, kShown),
			stop(), pass(2000000, 100, 100, kHidden), pass(2100000, 300, 100, kHidden),
			pass(4000000, 100, 100, kHidden), go(100, 100), pass(4100000, 100, 100, kHidden),
			pass(4600001, 100, 100, kShown)}},
	{"StopThenRequestInOnePassProceeds",
		{go(100, 100), pass(kTakeUp, 100, 100, kHidden), pass(kShowAt + 1, 100, 100, kShown),
			stop(), go(100, 100), pass(2000000, 100, 100, kHidden),
			pass(2500001, 100, 100, kShown)}},
	{"RequestThenStopInOnePassProceeds",
		{go(100, 100), go(100, 100), stop(), pass(kTakeUp, 100, 100, kHidden),
			pass(kShowAt + 1, 100, 100, kShown)}},
	{"LeavingHidesAndReenteringShowsAgain",
		{go(100, 100), pass(kTakeUp, 100, 100, kHidden), pass(kShowAt + 1, 100, 100, kShown),
			pass(2000000, 100, 200, kHidden), pass(2100000, 100, 100, kHidden),
			pass(2500000, 100, 100, kHidden), pass(2500001, 100, 100, kShown)}},
	{"PointerOutsideNeverShows",
		{go(100, 100), pass(kTakeUp, 30, 100, kHidden), pass(9000000, 30, 100, kHidden)}},
	{"OnTheEdgeOfTheRectangleIsInside",
		{go(50, 90), pass(kTakeUp, 50, 90, kHidden), pass(kShowAt + 1, 50, 90, kShown)}},
	{"BusyWindowSkipsThePass",
		{go(100, 100), busy_pass(kTakeUp, 100, 100, kHidden), pass(1200000, 100, 100, kHidden),
			busy_pass(1700001, 100, 100, kHidden), pass(1700001, 100, 100, kShown),
			busy_pass(kHideAt + 1000000, 100, 100, kShown)}},
	{"InactiveApplicationHidesAndBlocks",
		{go(100, 100), pass(kTakeUp, 100, 100, kHidden), pass(kShowAt + 1, 100, 100, kShown),
			active(false), pass(2000000, 100, 100, kHidden), pass(4000000, 100, 100, kHidden),
			active(true), pass(4100000, 100, 100, kShown)}},
	{"DisabledHidesAndBlocks",
		{go(100, 100), pass(kTakeUp, 100, 100, kHidden), pass(kShowAt + 1, 100, 100, kShown),
			disable(), pass(2000000, 100, 100, kHidden), pass(9000000, 100, 100, kHidden)}},
	{"NoRequestNoTip", {pass(kTakeUp, 100, 100, kHidden), pass(9000000, 100, 100, kHidden)}},
};

void PrintTo(const Case& script, std::ostream* out)
{
	*out << script.name;
}

class ToolTipThreadTest : public ToolTipTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ToolTipThreadTest, FollowsTheScript)
{
	const Case& script = GetParam();
	int index = 0;
	for (const Step& step : script.steps) {
		SCOPED_TRACE("step " + std::to_string(index++));
		switch (step.op) {
			case Step::kGo:
				Go(BPoint(step.x, step.y), kHot, "/home/ada/Movies/a long path.mkv");
				break;
			case Step::kStop:
				Stop();
				break;
			case Step::kActive:
				Activated(step.buttons != 0);
				break;
			case Step::kShowOnce:
			case Step::kDisable: {
				tool_tip_settings settings;
				fWindow->GetSettings(&settings);
				if (step.op == Step::kShowOnce)
					settings.show_once = true;
				else
					settings.enabled = false;
				fWindow->SetSettings(&settings);
				break;
			}
			case Step::kPass:
				EXPECT_TRUE(Pass(step.t, BPoint(step.x, step.y), step.buttons));
				break;
			case Step::kBusyPass:
				ASSERT_TRUE(fWindow->Lock());
				EXPECT_FALSE(Pass(step.t, BPoint(step.x, step.y), step.buttons));
				fWindow->Unlock();
				break;
		}
		if (step.op != Step::kPass && step.op != Step::kBusyPass)
			continue;
		WithTip([&](tool_tip& tip) {
			if (step.expect == kShown) {
				EXPECT_TRUE(tip.visible);
			}
			if (step.expect == kHidden || step.expect == kTimedOut) {
				EXPECT_FALSE(tip.visible);
				EXPECT_EQ(tip.timed_out, step.expect == kTimedOut);
			}
			EXPECT_EQ(fWindow->IsHidden(), !tip.visible);
			EXPECT_TRUE(show_level_balanced(fWindow));
		});
	}
	if (!std::isnan(script.leftTop.x)) {
		EXPECT_EQ(WindowFrame().LeftTop(), script.leftTop);
	}
}

INSTANTIATE_TEST_SUITE_P(Cases, ToolTipThreadTest, ::testing::ValuesIn(kCases),
	[](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A request while a tip shows moves the window to the new start at once,
// with the new text; the next pass hides it and it shows again after the
// delay.
TEST_F(ToolTipTest, RequestWhileShownReplacesAndRestarts)
{
	Go(BPoint(100, 100), kHot, "first");
	Pass(kTakeUp, BPoint(100, 100));
	Pass(kShowAt + 1, BPoint(100, 100));
	BRect shown = WindowFrame();
	Go(BPoint(300, 100), kHot, "a much longer second text");
	BRect moved = WindowFrame();
	EXPECT_EQ(moved.LeftTop(), BPoint(310, 116));
	EXPECT_GT(moved.Width(), shown.Width());
	Locked(fWindow, [&] {
		EXPECT_STREQ(ToolTipTestAccess::Text(fView), "a much longer second text");
		EXPECT_FALSE(fWindow->IsHidden());
	});
	Pass(2000000, BPoint(300, 100));
	WithTip([](tool_tip& tip) { EXPECT_FALSE(tip.visible); });
	Pass(2500001, BPoint(300, 100));
	WithTip([](tool_tip& tip) { EXPECT_TRUE(tip.visible); });
	Locked(fWindow, [&] { EXPECT_TRUE(show_level_balanced(fWindow)); });
}

// The view keeps what the requests carry, in the record the thread reads.
TEST_F(ToolTipTest, RequestsFillTheRecord)
{
	WithTip([](tool_tip& tip) {
		EXPECT_TRUE(tip.app_is_active);
		EXPECT_FALSE(tip.quit_requested.load());
		EXPECT_FALSE(tip.hot_rect.IsValid());
	});
	Go(BPoint(120.5f, 99.25f), kHot, "text");
	WithTip([](tool_tip& tip) {
		EXPECT_EQ(tip.anchor, BPoint(120.5f, 99.25f));
		EXPECT_EQ(tip.hot_rect, kHot);
		EXPECT_TRUE(tip.restart_requested);
	});
	Stop();
	Activated(false);
	WithTip([](tool_tip& tip) {
		EXPECT_TRUE(tip.stop_requested);
		EXPECT_FALSE(tip.app_is_active);
	});
	// A request without its text shows an empty tip, not a stale pointer.
	BMessage bare(TOOL_TIP_START);
	Post(&bare);
	Locked(fWindow, [&] { EXPECT_STREQ(ToolTipTestAccess::Text(fView), ""); });
	// Other codes are not the tip's business.
	BMessage other('abcd');
	ASSERT_EQ(fWindow->PostMessage(&other, fView), B_OK);
	WaitIdle();
	WithTip([](tool_tip& tip) { EXPECT_TRUE(tip.stop_requested); });
}

} // namespace
