#pragma once
// The views tests run on the headless display with an application object
// that keeps every message reaching it (the path lines post their tooltip
// requests there), beside the control tests' recording windows.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <Application.h>
#include <Message.h>

#include "ControlsTestSupport.h"

class RecordingApplication : public BApplication {
public:
	RecordingApplication() : BApplication("application/x-vnd.cadrelle-views-test") {}

	void MessageReceived(BMessage* message) override
	{
		{
			std::lock_guard<std::mutex> guard(fLock);
			fMessages.push_back(*message);
		}
		BApplication::MessageReceived(message);
	}

	std::vector<BMessage> Messages() const
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fMessages;
	}
	// The codes, in the order they arrived.
	std::vector<uint32> Codes() const
	{
		std::lock_guard<std::mutex> guard(fLock);
		std::vector<uint32> codes;
		for (const BMessage& message : fMessages)
			codes.push_back(message.what);
		return codes;
	}
	void Clear()
	{
		std::lock_guard<std::mutex> guard(fLock);
		fMessages.clear();
	}

private:
	mutable std::mutex fLock;
	std::vector<BMessage> fMessages;
};

class ViewsTest : public ControlsTest {
protected:
	void SetUp() override
	{
		ControlsTest::SetUp();
		std::mutex lock;
		std::condition_variable ready;
		bool started = false;
		fAppThread = std::thread([&] {
			RecordingApplication app;
			{
				std::lock_guard<std::mutex> guard(lock);
				fApp = &app;
				started = true;
				ready.notify_all();
			}
			app.Run();
		});
		std::unique_lock<std::mutex> guard(lock);
		ready.wait(guard, [&] { return started; });
	}

	void TearDown() override
	{
		ControlsTest::TearDown();
		if (be_app != nullptr && be_app->Lock())
			be_app->Quit();
		if (fAppThread.joinable())
			fAppThread.join();
		fApp = nullptr;
	}

	RecordingApplication* App() const { return fApp; }

	// Runs f with the window locked.
	template<class F>
	static auto LockedWindow(BWindow* window, F&& f)
	{
		window->Lock();
		struct Unlock {
			BWindow* w;
			~Unlock() { w->Unlock(); }
		} unlock{window};
		return f();
	}

	// Quits a window opened by Open, as its owner does; gone on return.
	void Close(BWindow* window)
	{
		Forget(window);
		if (window->Lock())
			window->Quit();
	}

private:
	std::thread fAppThread;
	RecordingApplication* fApp = nullptr;
};
