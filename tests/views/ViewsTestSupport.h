#pragma once
// The views tests run on the headless display with an application object
// that keeps every message reaching it (the path lines post their tooltip
// requests there), beside the control tests' recording windows.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include <Application.h>
#include <Message.h>

#include "AppThread.h"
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
		fApplication = std::make_unique<AppThread<RecordingApplication>>();
		fApp = static_cast<RecordingApplication*>(be_app);
	}

	void TearDown() override
	{
		ControlsTest::TearDown();
		fApp = nullptr;
		fApplication.reset();
	}

	RecordingApplication* App() const { return fApp; }

	// Quits a window opened by Open, as its owner does; gone on return.
	void Close(BWindow* window)
	{
		Forget(window);
		if (window->Lock())
			window->Quit();
	}

private:
	std::unique_ptr<AppThread<RecordingApplication>> fApplication;
	RecordingApplication* fApp = nullptr;
};
