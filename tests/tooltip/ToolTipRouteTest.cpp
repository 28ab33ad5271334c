// The program's tooltip: the application makes the window at start-up and
// hands the three tooltip messages on to it, and to nothing else; the tip
// shows on its real clock after the pointer rests, above the main window,
// which keeps the focus.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <DisplayServer.h>
#include <Font.h>
#include <Handler.h>
#include <HeadlessScreen.h>
#include <Message.h>
#include <OS.h>

#include "../common/AppThread.h"
#include "../common/Watchdog.h"
#include "CadrelleApplication.h"
#include "ToolTipFixture.h"
#include "ZToolTipStringView.h"

namespace {

// Takes what the application's own handling passes on.
class Recorder : public BHandler {
public:
	Recorder() : BHandler("recorder") {}
	void MessageReceived(BMessage* message) override { codes.push_back(message->what); }
	std::vector<uint32> codes;
};

class ToolTipRouteTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() { HeadlessScreen::Use(1024, 768); }

	void SetUp() override
	{
		fWatchdog = std::make_unique<Watchdog>(
			::testing::UnitTest::GetInstance()->current_test_info()->name(),
			std::chrono::seconds(60));
		fApp = std::make_unique<AppThread<CadrelleApplication>>();
		// The main window comes once the loop runs; its activation reaches
		// the tooltip too, and must be through before a test posts its own.
		const int32 main = HeadlessScreen::WaitForWindow("Cadrelle");
		ASSERT_NE(main, 0);
		ASSERT_EQ(HeadlessScreen::WaitFor(
			[main] { return DisplayServer::Default()->ActiveWindow() == main; }), B_OK);
		WaitIdle();
		// The tooltip window is made in the application's constructor,
		// before its loop runs.
		for (int32 i = 0; fToolTip == nullptr && i < be_app->CountWindows(); i++)
			fToolTip = dynamic_cast<TToolTip*>(be_app->WindowAt(i));
		ASSERT_NE(fToolTip, nullptr);
		fView = static_cast<TToolTipView*>(FindView(fToolTip, "tool_tip"));
		ASSERT_NE(fView, nullptr);
	}

	void TearDown() override
	{
		fApp.reset();
		fWatchdog.reset();
	}

	static void WaitIdle() { ASSERT_EQ(HeadlessScreen::WaitIdle(10000000), B_OK); }

	static BView* FindView(BWindow* window, const char* name)
	{
		BView* view = nullptr;
		if (window->Lock()) {
			view = window->FindView(name);
			window->Unlock();
		}
		return view;
	}

	static BMessage Request(BPoint start, BRect bounds, const char* text)
	{
		BMessage message(TOOL_TIP_START);
		message.AddPoint("start", start);
		message.AddRect("bounds", bounds);
		message.AddString("string", text);
		return message;
	}

	TToolTip* fToolTip = nullptr;
	TToolTipView* fView = nullptr;
	std::unique_ptr<AppThread<CadrelleApplication>> fApp;

private:
	std::unique_ptr<Watchdog> fWatchdog;
};

TEST_F(ToolTipRouteTest, TheWindowIsMadeHiddenAndNeverFocused)
{
	ASSERT_TRUE(fToolTip->Lock());
	EXPECT_TRUE(fToolTip->IsHidden());
	EXPECT_STREQ(fToolTip->Title(), "tool_tip");
	EXPECT_EQ(fToolTip->Look(), B_NO_BORDER_WINDOW_LOOK);
	EXPECT_EQ(fToolTip->Feel(), B_FLOATING_ALL_WINDOW_FEEL);
	EXPECT_EQ(fToolTip->Flags(), uint32(B_AVOID_FRONT));
	fToolTip->Unlock();
	EXPECT_NE(find_thread("tip_thread"), B_NAME_NOT_FOUND);
}

TEST_F(ToolTipRouteTest, TheThreeMessagesReachTheViewAndNothingElse)
{
	auto* recorder = new Recorder;
	ASSERT_TRUE(be_app->Lock());
	be_app->AddHandler(recorder);
	be_app->SetNextHandler(recorder);
	be_app->Unlock();

	BMessage request = Request(BPoint(120, 130), BRect(100, 120, 300, 140), "/a/whole/path");
	ASSERT_EQ(be_app->PostMessage(&request), B_OK);
	BMessage other('abcd');
	ASSERT_EQ(be_app->PostMessage(&other), B_OK);
	BMessage inactive(B_SOME_APP_ACTIVATED);
	inactive.AddBool("active", false);
	ASSERT_EQ(be_app->PostMessage(&inactive), B_OK);
	WaitIdle();

	ASSERT_TRUE(fToolTip->Lock());
	tool_tip& tip = ToolTipTestAccess::Tip(fView);
	EXPECT_EQ(tip.anchor, BPoint(120, 130));
	EXPECT_EQ(tip.hot_rect, BRect(100, 120, 300, 140));
	EXPECT_STREQ(ToolTipTestAccess::Text(fView), "/a/whole/path");
	EXPECT_FALSE(tip.app_is_active);
	fToolTip->Unlock();

	// The tip thread's next pass takes the request, and with it clears any
	// stop that came in before it: the stop is sent once that pass is done,
	// or it could be gone before it is looked at. The thread polls, so
	// nothing wakes a wait here; this one looks every few milliseconds.
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	for (;;) {
		ASSERT_TRUE(fToolTip->Lock());
		const bool taken = !ToolTipTestAccess::Tip(fView).restart_requested;
		fToolTip->Unlock();
		if (taken)
			break;
		ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no pass took the request";
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	ASSERT_EQ(be_app->PostMessage(TOOL_TIP_STOP), B_OK);
	WaitIdle();
	ASSERT_TRUE(fToolTip->Lock());
	EXPECT_TRUE(ToolTipTestAccess::Tip(fView).stop_requested);
	fToolTip->Unlock();

	ASSERT_TRUE(be_app->Lock());
	EXPECT_EQ(recorder->codes, std::vector<uint32>{uint32('abcd')});
	be_app->SetNextHandler(nullptr);
	be_app->RemoveHandler(recorder);
	be_app->Unlock();
	delete recorder;
}

// On the real clock: the tip shows once the pointer has rested half a
// second, in front of the main window, which stays the active one.
TEST_F(ToolTipRouteTest, TheTipShowsAfterTheDelayAboveTheActiveWindow)
{
	DisplayServer* server = DisplayServer::Default();
	int32 active = server->ActiveWindow();
	HeadlessScreen::MovePointer(BPoint(150, 130));
	WaitIdle();
	BMessage request = Request(BPoint(150, 130), BRect(100, 120, 300, 140), "/a/whole/path");
	bigtime_t posted = system_time();
	ASSERT_EQ(be_app->PostMessage(&request), B_OK);
	int32 token = fToolTip->ServerToken();
	while (!server->IsVisible(token) && system_time() - posted < 5000000)
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
	bigtime_t shown = system_time() - posted;
	ASSERT_TRUE(server->IsVisible(token));
	EXPECT_GE(shown, 500000);
	// Generous: sanitizers and a busy machine slow the passes.
	EXPECT_LT(shown, 1500000);
	EXPECT_EQ(server->Frame(token).LeftTop(), BPoint(160, 146));
	EXPECT_EQ(server->WindowsFrontToBack().front(), token);
	EXPECT_EQ(server->ActiveWindow(), active);
}

// The path line and the tip together: the pointer rests on a cut path in
// the active window, the tip shows the whole path next to the pointer, and
// goes once the pointer leaves the line.
TEST_F(ToolTipRouteTest, ThePathLineShowsItsWholeTextInTheTip)
{
	const char path[] = "/home/ada/Movies/Holidays 2026/Brittany/the long walk.mkv";
	BWindow* window = new BWindow(BRect(400, 300, 560, 340), "line", B_TITLED_WINDOW_LOOK,
		B_NORMAL_WINDOW_FEEL, 0);
	auto* line = new ZToolTipStringView(BRect(10, 10, 110, 25), "file", path,
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
	ASSERT_TRUE(window->Lock());
	window->AddChild(line);
	window->Unlock();
	window->Show();
	WaitIdle();
	HeadlessScreen::UserActivate(window->ServerToken());
	WaitIdle();

	DisplayServer* server = DisplayServer::Default();
	const int32 tip = fToolTip->ServerToken();
	auto waitVisible = [&](bool visible) {
		bigtime_t start = system_time();
		while (server->IsVisible(tip) != visible && system_time() - start < 5000000)
			std::this_thread::sleep_for(std::chrono::milliseconds(2));
		return server->IsVisible(tip) == visible;
	};
	const BPoint rest(450, 318);
	HeadlessScreen::MovePointer(BPoint(440, 318));
	HeadlessScreen::MovePointer(rest);
	WaitIdle();
	ASSERT_TRUE(waitVisible(true)) << "no tip over the cut path";
	ASSERT_TRUE(fToolTip->Lock());
	EXPECT_STREQ(ToolTipTestAccess::Text(fView), path);
	BRect frame = fToolTip->Frame();
	fToolTip->Unlock();
	EXPECT_EQ(frame.LeftTop(), rest + BPoint(10, 16));
	EXPECT_EQ(frame.Width(), std::trunc(be_plain_font->StringWidth(path) + 8));
	EXPECT_EQ(server->ActiveWindow(), window->ServerToken());

	// Off the line, still in its window: the request is withdrawn.
	HeadlessScreen::MovePointer(BPoint(450, 335));
	WaitIdle();
	EXPECT_TRUE(waitVisible(false)) << "the tip stayed after the pointer left the line";

	ASSERT_TRUE(window->Lock());
	window->Quit();
}

// How often the threads of this process with that name have gone to sleep
// and been woken (voluntary context switches), summed; -1 when there is no
// such thread.
long long wakeups(const std::string& name)
{
	long long total = -1;
	for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
		std::ifstream comm(task.path() / "comm");
		std::string threadName;
		std::getline(comm, threadName);
		if (threadName != name)
			continue;
		total = std::max(total, 0LL);
		std::ifstream status(task.path() / "status");
		for (std::string line; std::getline(status, line);) {
			if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
				total += std::stoll(line.substr(line.find(':') + 1));
		}
	}
	return total;
}

// While nothing changes, the polling wakes neither window's thread: twenty
// passes go by without the tooltip window or the main window doing anything.
// Each may count one switch more than it had: a thread that has just handled
// its last message may still be on its way into its wait when the count is
// read. A window woken by the passes would count one for each of them.
TEST_F(ToolTipRouteTest, IdlePassesWakeNoWindow)
{
	const long long tipWindow = wakeups("tool_tip");
	const long long mainWindow = wakeups("Cadrelle");
	const long long passes = wakeups("tip_thread");
	ASSERT_GE(tipWindow, 0) << "the tooltip window's thread is not found by name";
	ASSERT_GE(mainWindow, 0) << "the main window's thread is not found by name";
	// Nothing to wait for: the point is that nothing happens meanwhile.
	std::this_thread::sleep_for(std::chrono::seconds(1));
	EXPECT_LE(wakeups("tool_tip") - tipWindow, 1);
	EXPECT_LE(wakeups("Cadrelle") - mainWindow, 1);
	EXPECT_GE(wakeups("tip_thread") - passes, 10);
}

// The application quits while a request is on its way to the tooltip: the
// window goes, its thread with it, and Run returns.
TEST_F(ToolTipRouteTest, QuitWithARequestInFlight)
{
	BMessage request = Request(BPoint(150, 130), BRect(100, 120, 300, 140), "/in/flight");
	ASSERT_EQ(be_app->PostMessage(&request), B_OK);
	ASSERT_EQ(be_app->PostMessage(B_QUIT_REQUESTED), B_OK);
	fApp->Join();
	EXPECT_EQ(find_thread("tip_thread"), B_NAME_NOT_FOUND);
}

} // namespace
