#pragma once
// Runs GUI tests on the headless display: an application whose loop runs on
// a thread of its own, and helpers that act on windows and views as a person
// would (by name, through the pointer and the keyboard) and read back what
// the screen shows. Each test gets a fresh application and a watchdog.
//
//	class MyTest : public HeadlessTest {};
//	TEST_F(MyTest, Clicks) {
//		BWindow* window = new BWindow(...);  // add views, then
//		ShowAndWait(window);
//		Click(FindViewIn(window, "ok"));
//		...
//	}

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <AppDefs.h>
#include <Application.h>
#include <HeadlessScreen.h>
#include <Looper.h>
#include <Message.h>
#include <View.h>
#include <Window.h>

#include "../../common/AppThread.h"
#include "../../common/Watchdog.h"

class HeadlessTest : public ::testing::Test {
private:
	// Remembers what the display server tells the application about the
	// program's activation.
	class Application : public BApplication {
	public:
		explicit Application(HeadlessTest* test)
			: BApplication("application/x-vnd.cadrelle-headless-test"), fTest(test)
		{
		}

		void MessageReceived(BMessage* message) override
		{
			if (message->what == B_SOME_APP_ACTIVATED) {
				bool active = false;
				message->FindBool("active", &active);
				std::lock_guard<std::mutex> guard(fTest->fActivationsLock);
				fTest->fActivations.push_back(active);
				return;
			}
			BApplication::MessageReceived(message);
		}

	private:
		HeadlessTest* fTest;
	};

protected:
	static void SetUpTestSuite() { HeadlessScreen::Use(1280, 800); }

	void SetUp() override
	{
		fWatchdog = std::make_unique<Watchdog>(
			::testing::UnitTest::GetInstance()->current_test_info()->name(),
			std::chrono::seconds(60));
		fApplication = std::make_unique<AppThread<Application>>(this);
	}

	void TearDown() override
	{
		// Quitting the application closes every window that is left, also
		// one that a test made refuse to quit.
		fApplication.reset();
		fWatchdog.reset();
	}

	static void WaitIdle()
	{
		ASSERT_EQ(HeadlessScreen::WaitIdle(10000000), B_OK) << "the windows did not settle";
	}

	// Shows a window made on this thread and waits until it is drawn.
	static void ShowAndWait(BWindow* window)
	{
		window->Show();
		WaitIdle();
	}

	// Runs the work with the window locked.
	template<class Work>
	static void Locked(BWindow* window, Work work)
	{
		ASSERT_TRUE(window->Lock());
		work();
		window->Unlock();
	}

	// Quits the window as its owner does: locked, and gone on return.
	static void QuitWindow(BWindow* window)
	{
		ASSERT_TRUE(window->Lock());
		window->Quit();
	}

	static BView* FindViewIn(BWindow* window, const char* name)
	{
		BView* view = nullptr;
		Locked(window, [&] { view = window->FindView(name); });
		return view;
	}

	// A point of the view (view coordinates) on the screen.
	static BPoint ScreenPoint(BView* view, BPoint where)
	{
		BPoint result;
		Locked(view->Window(), [&] { result = view->ConvertToScreen(where); });
		return result;
	}

	static BPoint ScreenCenter(BView* view)
	{
		BRect bounds;
		Locked(view->Window(), [&] { bounds = view->Bounds(); });
		return ScreenPoint(view, BPoint((bounds.left + bounds.right) / 2,
			(bounds.top + bounds.bottom) / 2));
	}

	static void Click(BView* view)
	{
		HeadlessScreen::Click(ScreenCenter(view));
		WaitIdle();
	}

	static void Type(const char* text)
	{
		HeadlessScreen::TypeText(text);
		WaitIdle();
	}

	// The B_SOME_APP_ACTIVATED "active" values the application got since
	// the last call, in order.
	std::vector<bool> TakeAppActivations()
	{
		std::lock_guard<std::mutex> guard(fActivationsLock);
		std::vector<bool> taken;
		taken.swap(fActivations);
		return taken;
	}

	// A pixel of the window's content as 0xRRGGBB.
	static uint32_t Pixel(BWindow* window, int32 x, int32 y)
	{
		return HeadlessScreen::PixelAt(window->ServerToken(), x, y);
	}

	// Saves the window as <test name>.png in the working directory (the
	// build's test folder), to be looked at.
	static void SaveLook(BWindow* window, const char* suffix = "")
	{
		std::string name = std::string(
			::testing::UnitTest::GetInstance()->current_test_info()->name()) + suffix + ".png";
		EXPECT_EQ(HeadlessScreen::SaveWindowPNG(window->ServerToken(), name.c_str()), B_OK);
	}

private:
	std::unique_ptr<Watchdog> fWatchdog;
	std::mutex fActivationsLock;
	std::vector<bool> fActivations;
	std::unique_ptr<AppThread<Application>> fApplication;
};
