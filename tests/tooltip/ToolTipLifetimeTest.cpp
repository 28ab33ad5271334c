// The tooltip window goes away cleanly whatever its thread is doing: its
// view stops the thread and waits for it, and the thread never waits for
// the window's lock, so the quit neither hangs nor races.

#include <chrono>
#include <memory>
#include <thread>

#include "../common/Watchdog.h"
#include "ToolTipFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

class ToolTipLifetimeTest : public ToolTipTest {
protected:
	// A quit that hangs ends the program with the test's name instead of
	// stalling the run.
	void SetUp() override
	{
		fWatchdog = std::make_unique<Watchdog>(
			::testing::UnitTest::GetInstance()->current_test_info()->name(),
			std::chrono::seconds(30));
		ToolTipTest::SetUp();
	}
	void TearDown() override
	{
		ToolTipTest::TearDown();
		fWatchdog.reset();
	}

	// Quits the tooltip window as the application's quit does, from a
	// thread of its own, and waits until the window, its view and the
	// thread are gone.
	std::thread StartQuit()
	{
		BWindow* window = fWindow;
		fWindow = nullptr;
		return std::thread([window] {
			if (window->Lock())
				window->Quit();
		});
	}

	std::unique_ptr<Watchdog> fWatchdog;
};

TEST_F(ToolTipLifetimeTest, QuitWhileTheTipShows)
{
	Go(BPoint(100, 100), BRect(50, 90, 400, 110), "shown");
	Pass(1000000, BPoint(100, 100));
	Pass(1500001, BPoint(100, 100));
	WithTip([](tool_tip& tip) { ASSERT_TRUE(tip.visible); });
	SteppedClock::Instance().Release();
	Clock::time_point start = Clock::now();
	StartQuit().join();
	EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
}

TEST_F(ToolTipLifetimeTest, QuitWhileAPassHoldsTheLock)
{
	Go(BPoint(100, 100), BRect(50, 90, 400, 110), "held");
	SteppedClock::Instance().BlockNextPass();
	SteppedClock::Instance().StepIntoBlock();
	std::thread quit = StartQuit();
	// Nothing tells when the quit has reached the lock that the pass
	// holds; give it the time to get there before the pass goes on.
	std::this_thread::sleep_for(std::chrono::milliseconds(100));
	SteppedClock::Instance().Release();
	quit.join();
}

TEST_F(ToolTipLifetimeTest, QuitWithARequestInFlight)
{
	BMessage message(TOOL_TIP_START);
	message.AddPoint("start", BPoint(100, 100));
	message.AddRect("bounds", BRect(50, 90, 400, 110));
	message.AddString("string", "in flight");
	ASSERT_EQ(fWindow->PostMessage(&message), B_OK);
	SteppedClock::Instance().Release();
	StartQuit().join();
}

} // namespace
