#pragma once
// The tooltip window on the headless screen, with its thread run by a clock
// and a pointer that the test sets: the thread makes one pass each time the
// test steps it, so delays of seconds cost no time and every pass is seen.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <thread>

#include <Message.h>

#include "HeadlessHarness.h"
#include "MessageCodes.h"
#include "TToolTip.h"
#include "TToolTipView.h"
#include "ToolTipClock.h"

// Rectangles and points in failure messages.
inline void PrintTo(const BRect& r, std::ostream* out)
{
	*out << "BRect(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
inline void PrintTo(const BPoint& p, std::ostream* out)
{
	*out << "BPoint(" << p.x << ", " << p.y << ")";
}

// The view's private state, for the tests to look at.
class ToolTipTestAccess {
public:
	static tool_tip& Tip(TToolTipView* view) { return view->fTip; }
	static const char* Text(TToolTipView* view) { return view->Text(); }
};

// The clock, the pointer and the sleep of the tooltip thread. The thread's
// sleep waits until the test lets it make its next pass.
class SteppedClock {
public:
	static SteppedClock& Instance()
	{
		static SteppedClock clock;
		return clock;
	}
	static const ToolTipClock* Hooks()
	{
		static const ToolTipClock hooks = {Now, Sleep, Pointer};
		return &hooks;
	}

	// Before a new thread starts.
	void Reset()
	{
		std::lock_guard<std::mutex> guard(fLock);
		fNow = 0;
		fWhere = BPoint(-100, -100);
		fButtons = 0;
		fSleeps = fWakes = 0;
		fReleased = fBlock = fBlocked = false;
	}

	// Until the thread sleeps: it has made its first pass, or skipped it.
	void WaitAsleep()
	{
		std::unique_lock<std::mutex> guard(fLock);
		fChanged.wait(guard, [this] { return fSleeps == fWakes + 1; });
	}

	// One pass at that time with the pointer there; returns once the thread
	// sleeps again, true when the pass got the window's lock.
	bool Step(bigtime_t now, BPoint where, uint32 buttons)
	{
		std::unique_lock<std::mutex> guard(fLock);
		fChanged.wait(guard, [this] { return fSleeps == fWakes + 1; });
		fNow = now;
		fWhere = where;
		fButtons = buttons;
		uint64 readsBefore = fPointerReads;
		fWakes++;
		fChanged.notify_all();
		fChanged.wait(guard, [this] { return fSleeps == fWakes + 1; });
		return fPointerReads != readsBefore;
	}

	// The next pass stops in its pointer query, with the window locked,
	// until Unblock.
	void BlockNextPass()
	{
		std::lock_guard<std::mutex> guard(fLock);
		fBlock = true;
		fBlocked = false;
	}
	// Lets the thread go into its next pass and returns once it is held.
	void StepIntoBlock()
	{
		std::unique_lock<std::mutex> guard(fLock);
		fChanged.wait(guard, [this] { return fSleeps == fWakes + 1; });
		fWakes++;
		fChanged.notify_all();
		fChanged.wait(guard, [this] { return fBlocked; });
	}
	void Unblock()
	{
		std::lock_guard<std::mutex> guard(fLock);
		fBlock = false;
		fChanged.notify_all();
	}

	// From now on the thread runs freely, so that it can see that it must
	// end.
	void Release()
	{
		std::lock_guard<std::mutex> guard(fLock);
		fReleased = true;
		fBlock = false;
		fChanged.notify_all();
	}

private:
	static bigtime_t Now()
	{
		SteppedClock& self = Instance();
		std::lock_guard<std::mutex> guard(self.fLock);
		return self.fNow;
	}
	static void Sleep(bigtime_t)
	{
		SteppedClock& self = Instance();
		std::unique_lock<std::mutex> guard(self.fLock);
		if (self.fReleased) {
			guard.unlock();
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
			return;
		}
		self.fSleeps++;
		self.fChanged.notify_all();
		self.fChanged.wait(guard, [&] { return self.fWakes >= self.fSleeps || self.fReleased; });
	}
	static void Pointer(BView*, BPoint* where, uint32* buttons)
	{
		SteppedClock& self = Instance();
		std::unique_lock<std::mutex> guard(self.fLock);
		self.fPointerReads++;
		if (self.fBlock) {
			self.fBlocked = true;
			self.fChanged.notify_all();
			self.fChanged.wait(guard, [&] { return !self.fBlock; });
		}
		*where = self.fWhere;
		*buttons = self.fButtons;
	}

	std::mutex fLock;
	std::condition_variable fChanged;
	bigtime_t fNow = 0;
	BPoint fWhere;
	uint32 fButtons = 0;
	uint64 fSleeps = 0;
	uint64 fWakes = 0;
	uint64 fPointerReads = 0;
	bool fReleased = false;
	bool fBlock = false;
	bool fBlocked = false;
};

// Whether the window's nesting Show and Hide calls are balanced: a shown
// window hides with one Hide, a hidden one shows with one Show. Probes it
// and puts it back; call with the window locked.
inline bool show_level_balanced(BWindow* window)
{
	if (window->IsHidden()) {
		window->Show();
		bool shown = !window->IsHidden();
		window->Hide();
		return shown && window->IsHidden();
	}
	window->Hide();
	bool hidden = window->IsHidden();
	window->Show();
	return hidden && !window->IsHidden();
}

class ToolTipTest : public HeadlessTest {
protected:
	// A screen whose frame ends at 1023, 767.
	static void SetUpTestSuite() { HeadlessScreen::Use(1024, 768); }

	void SetUp() override
	{
		HeadlessTest::SetUp();
		SteppedClock::Instance().Reset();
		ToolTipClock::Use(SteppedClock::Hooks());
		fWindow = new TToolTip(nullptr);
		fView = static_cast<TToolTipView*>(FindViewIn(fWindow, "tool_tip"));
		ASSERT_NE(fView, nullptr);
		SteppedClock::Instance().WaitAsleep();
		// The window's first drawing holds its lock; a pass would skip.
		WaitIdle();
	}

	void TearDown() override
	{
		SteppedClock::Instance().Release();
		HeadlessTest::TearDown();
		ToolTipClock::Use(nullptr);
	}

	// Posts a message to the tooltip window and waits until it is handled.
	void Post(BMessage* message)
	{
		ASSERT_EQ(fWindow->PostMessage(message), B_OK);
		WaitIdle();
	}
	void Go(BPoint start, BRect bounds, const char* text)
	{
		BMessage message(TOOL_TIP_START);
		message.AddPoint("start", start);
		message.AddRect("bounds", bounds);
		message.AddString("string", text);
		Post(&message);
	}
	void Stop()
	{
		BMessage message(TOOL_TIP_STOP);
		Post(&message);
	}
	void Activated(bool active)
	{
		BMessage message(B_SOME_APP_ACTIVATED);
		message.AddBool("active", active);
		Post(&message);
	}

	bool Pass(bigtime_t now, BPoint pointer, uint32 buttons = 0)
	{
		bool locked = SteppedClock::Instance().Step(now, pointer, buttons);
		WaitIdle();
		return locked;
	}

	// Runs the work on the record with the window locked.
	template<class Work>
	void WithTip(Work work)
	{
		Locked(fWindow, [&] { work(ToolTipTestAccess::Tip(fView)); });
	}

	BRect WindowFrame()
	{
		BRect frame;
		Locked(fWindow, [&] { frame = fWindow->Frame(); });
		return frame;
	}

	TToolTip* fWindow = nullptr;
	TToolTipView* fView = nullptr;
};
