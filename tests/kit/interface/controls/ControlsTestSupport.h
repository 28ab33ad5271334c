#pragma once
// Shared set-up of the control tests: a headless screen, windows that
// record the messages they get, and input aimed at views by name, as a
// person aims at them by their label.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ControlLook.h"
#include "HeadlessScreen.h"
#include "Message.h"
#include "View.h"
#include "Watchdog.h"
#include "Window.h"

// A window that keeps the code (and a copy) of every message that reaches
// its MessageReceived, from any view.
class RecordingWindow : public BWindow {
public:
	RecordingWindow(BRect frame, const char* title)
		: BWindow(frame, title, B_TITLED_WINDOW, B_ASYNCHRONOUS_CONTROLS)
	{
		fPanel = new BView(Bounds(), "panel", B_FOLLOW_ALL, B_WILL_DRAW);
		fPanel->SetViewColor(ControlLook::kPanel);
		AddChild(fPanel);
	}

	BView* Panel() const { return fPanel; }

	void MessageReceived(BMessage* message) override
	{
		{
			std::lock_guard<std::mutex> lock(fLock);
			fMessages.push_back(*message);
		}
		if (fHook)
			fHook(message);
	}

	// Called on the window's thread for every recorded message.
	void SetHook(std::function<void(BMessage*)> hook) { fHook = std::move(hook); }

	int32 Count(uint32 what) const
	{
		std::lock_guard<std::mutex> lock(fLock);
		int32 n = 0;
		for (const BMessage& m : fMessages)
			n += m.what == what ? 1 : 0;
		return n;
	}
	std::vector<BMessage> Messages() const
	{
		std::lock_guard<std::mutex> lock(fLock);
		return fMessages;
	}
	void Clear()
	{
		std::lock_guard<std::mutex> lock(fLock);
		fMessages.clear();
	}

private:
	BView* fPanel;
	mutable std::mutex fLock;
	std::vector<BMessage> fMessages;
	std::function<void(BMessage*)> fHook;
};

class ControlsTest : public ::testing::Test {
public:
	static void SetUpTestSuite()
	{
		static bool ready = false;
		if (!ready) {
			ASSERT_EQ(HeadlessScreen::Use(1024, 768), B_OK);
			ready = true;
		}
	}

	void SetUp() override
	{
		fDog = std::make_unique<Watchdog>(
			::testing::UnitTest::GetInstance()->current_test_info()->name(),
			std::chrono::seconds(60));
	}

	void TearDown() override
	{
		for (BWindow* window : fWindows) {
			if (window->Lock())
				window->Quit();
		}
		fWindows.clear();
		HeadlessScreen::SetModifiers(0);
		Idle();
		fDog.reset();
	}

	// Builds a window at frame (screen coordinates), lets build add the
	// views to its panel, shows it and waits until it is drawn.
	RecordingWindow* Open(BRect frame, const std::function<void(BView* panel)>& build,
		const char* title = "controls")
	{
		auto* window = new RecordingWindow(frame, title);
		build(window->Panel());
		window->Show();
		fWindows.push_back(window);
		Idle();
		return window;
	}

	// The window left the screen on its own (an alert, a menu).
	void Forget(BWindow* window)
	{
		fWindows.erase(std::remove(fWindows.begin(), fWindows.end(), window), fWindows.end());
	}

	static void Idle() { ASSERT_EQ(HeadlessScreen::WaitIdle(), B_OK); }

	template<class T>
	static T* Find(BWindow* window, const char* name)
	{
		window->Lock();
		T* view = dynamic_cast<T*>(window->FindView(name));
		window->Unlock();
		return view;
	}

	// Runs f with the view's window locked.
	template<class F>
	static auto Locked(BView* view, F&& f)
	{
		return Locked(view->Window(), std::forward<F>(f));
	}
	template<class F>
	static auto Locked(BWindow* window, F&& f)
	{
		window->Lock();
		struct Unlock {
			BWindow* w;
			~Unlock() { w->Unlock(); }
		} unlock{window};
		return f();
	}

	static BPoint ScreenPoint(BView* view, BPoint local)
	{
		return Locked(view, [&] { return view->ConvertToScreen(local); });
	}
	static BPoint Center(BView* view)
	{
		return Locked(view, [&] {
			BRect b = view->Bounds();
			return BPoint(std::floor((b.left + b.right) / 2), std::floor((b.top + b.bottom) / 2));
		});
	}

	static void Click(BView* view, BPoint local, uint32 modifiers = 0, int32 clicks = 1)
	{
		HeadlessScreen::SetModifiers(modifiers);
		HeadlessScreen::Click(ScreenPoint(view, local), 1, clicks);
		Idle();
		HeadlessScreen::SetModifiers(0);
	}
	static void ClickCenter(BView* view, uint32 modifiers = 0)
	{
		Click(view, Center(view), modifiers);
	}
	static void Key(const char* bytes, uint32 modifiers = 0)
	{
		HeadlessScreen::TypeKey(bytes, modifiers);
		Idle();
	}
	static void Type(const char* text)
	{
		HeadlessScreen::TypeText(text);
		Idle();
	}

	// 0xRRGGBB of a pixel of the view, as the screen shows it.
	static uint32 Pixel(BView* view, BPoint local)
	{
		BPoint at = Locked(view, [&] { return view->ConvertToWindow(local); });
		return HeadlessScreen::PixelAt(view->Window()->ServerToken(), int32(at.x), int32(at.y))
			& 0xffffff;
	}
	static uint32 Rgb(rgb_color c) { return (uint32(c.red) << 16) | (uint32(c.green) << 8) | c.blue; }

	// Saves the window as a PNG beside the test program, for a person to
	// look at.
	static std::string Save(BWindow* window, const char* name)
	{
		std::string path = std::string(name) + ".png";
		EXPECT_EQ(HeadlessScreen::SaveWindowPNG(window->ServerToken(), path.c_str()), B_OK);
		return path;
	}

private:
	std::unique_ptr<Watchdog> fDog;
	std::vector<BWindow*> fWindows;
};
