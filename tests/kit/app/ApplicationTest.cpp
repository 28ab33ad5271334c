/*
 * Takes a BApplication through its life: first messages, refused and granted quits, a quit from a
 * foreign thread, and constructions that fail. Where a test calls Run, its own thread is blocked
 * there, so other work is posted beforehand or left to a helper thread joined afterwards. Windows
 * are separate loopers on the heap that register with be_app, so an application must exist before
 * one is made, and quitting deletes them.
 */
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "AppDefs.h"
#include "Application.h"
#include "Errors.h"
#include "Message.h"
#include "Watchdog.h"

namespace {

constexpr const char* kSignature = "application/x-vnd.cadrelle-test";

class TestApp : public BApplication {
public:
	TestApp() : BApplication(kSignature) {}
	void ReadyToRun() override { order.push_back(B_READY_TO_RUN); }
	void MessageReceived(BMessage* message) override
	{
		order.push_back(message->what);
		// The quit request joins the end of the queue, so messages posted before it are still
		// handled first.
		if (message->what == 'done')
			PostMessage(B_QUIT_REQUESTED);
		else
			BApplication::MessageReceived(message);
	}
	std::vector<uint32> order;
};

// Stands for a window: a looper registered with the application.
class FakeWindow : public BLooper {
public:
	FakeWindow(std::atomic<bool>* agree, std::atomic<int>* deleted)
		: BLooper("window"), fAgree(agree), fDeleted(deleted)
	{
		be_app->RegisterWindow(this);
	}
	~FakeWindow() override
	{
		// Unregistering comes before the count rises, so whoever reads the new count knows this
		// window has left the application.
		be_app->UnregisterWindow(this);
		(*fDeleted)++;
	}
	bool QuitRequested() override { return *fAgree; }

private:
	std::atomic<bool>* fAgree;
	std::atomic<int>* fDeleted;
};

}  // namespace

TEST(Application, ReadyToRunComesFirstAndRunReturnsAfterQuit)
{
	Watchdog dog("application run");
	TestApp app;
	ASSERT_EQ(app.InitCheck(), B_OK);
	EXPECT_EQ(be_app, &app);
	app.PostMessage('frst');
	app.PostMessage('done');
	std::thread poster([] { be_app_messenger.SendMessage('othr'); });
	poster.join();
	app.Run();
	ASSERT_GE(app.order.size(), 3u);
	EXPECT_EQ(app.order[0], (uint32)B_READY_TO_RUN);
	EXPECT_EQ(app.order[1], (uint32)'frst');
	EXPECT_EQ(app.order[2], (uint32)'done');
	// The object still exists here, but after Run has returned its messenger no longer reaches a
	// port.
	EXPECT_EQ(be_app_messenger.SendMessage('late'), B_BAD_PORT_ID);
}

TEST(Application, QuitAsksEveryWindowAndWaitsForThem)
{
	Watchdog dog("application quit");
	TestApp app;
	std::atomic<bool> agreeFirst{true}, agreeSecond{false};
	std::atomic<int> deleted{0};
	auto* first = new FakeWindow(&agreeFirst, &deleted);
	auto* second = new FakeWindow(&agreeSecond, &deleted);
	first->Run();
	second->Run();
	EXPECT_EQ(app.CountWindows(), 2);

	std::thread outsider([&] {
		// A refusing window keeps the application running.
		be_app_messenger.SendMessage(B_QUIT_REQUESTED);
		// The agreeing window goes although the other one refuses, so one deletion shows that the
		// first request took effect.
		while (deleted < 1)
			snooze(1000);
		// These 50 ms give a wrongly accepted quit time to show before the second window agrees.
		snooze(50000);
		agreeSecond = true;
		be_app_messenger.SendMessage(B_QUIT_REQUESTED);
	});
	app.Run();
	outsider.join();
	EXPECT_EQ(deleted.load(), 2);
	EXPECT_EQ(app.CountWindows(), 0);
}

TEST(Application, QuitFromAnotherThreadEndsRun)
{
	Watchdog dog("application quit from outside");
	TestApp app;
	std::thread quitter([&] {
		// Waits until launching is over, so that Quit meets a running loop.
		while (app.IsLaunching())
			snooze(1000);
		ASSERT_TRUE(app.Lock());
		app.Quit();
	});
	app.Run();
	quitter.join();
	EXPECT_FALSE(app.IsLaunching());
}

TEST(Application, OneApplicationWithAnApplicationSignature)
{
	status_t error = B_OK;
	// With an error pointer the failure is reported to the caller, and be_app stays null.
	BApplication bad("text/plain", &error);
	EXPECT_EQ(error, B_BAD_VALUE);
	EXPECT_EQ(be_app, nullptr);
	{
		TestApp app;
		// The failed second object must neither replace be_app nor clear it.
		BApplication second(kSignature, &error);
		EXPECT_EQ(error, B_ALREADY_RUNNING);
		EXPECT_EQ(be_app, &app);
	}
	EXPECT_EQ(be_app, nullptr);
}
