// Where the SDL backend says the pointer is, on a real X server: after
// another client warps it to a place outside the program's windows (where
// no motion event reaches the program), GetMouse follows.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include <Application.h>
#include <DisplayServer.h>
#include <View.h>
#include <Window.h>

#include "AppThread.h"
#include "Watchdog.h"
#include "XvfbSession.h"

using namespace std::chrono_literals;

TEST(PointerXvfbTest, GetMouseFollowsAPointerWarpedOutsideTheWindows)
{
	Watchdog watchdog("PointerXvfbTest", std::chrono::seconds(60));
	xvfb::Session session;
	if (std::string why = session.Start(); !why.empty())
		GTEST_SKIP() << why;
	ASSERT_EQ(session.Connect(), "");
	xvfb::Client& client = session.TestClient();
	setenv("DISPLAY", session.Name().c_str(), 1);
	unsetenv("WAYLAND_DISPLAY");
	ASSERT_EQ(DisplayServer::SelectBackend("sdl"), B_OK);

	AppThread<BApplication> app("application/x-vnd.cadrelle-pointer-test");
	BWindow* window = new BWindow(BRect(100, 100, 300, 300), "pointer", B_TITLED_WINDOW_LOOK,
		B_NORMAL_WINDOW_FEEL, 0);
	BView* view = new BView(window->Bounds(), "view", B_FOLLOW_ALL, B_WILL_DRAW);
	window->AddChild(view);
	window->Show();
	ASSERT_NE(client.WaitForWindow("pointer", 20s), 0u);

	for (BPoint target : {BPoint(700, 500), BPoint(20, 700), BPoint(1000, 40)}) {
		client.WarpPointer(int(target.x), int(target.y));
		BPoint where;
		uint32 buttons = 0;
		const auto deadline = std::chrono::steady_clock::now() + 2s;
		do {
			std::this_thread::sleep_for(5ms);
			ASSERT_TRUE(window->Lock());
			view->GetMouse(&where, &buttons, true);
			where = view->ConvertToScreen(where);
			window->Unlock();
		} while (where != target && std::chrono::steady_clock::now() < deadline);
		EXPECT_EQ(where.x, target.x);
		EXPECT_EQ(where.y, target.y);
		EXPECT_EQ(buttons, 0u);
	}

	app.Stop();
	// Before the X server goes: a connection it breaks ends the process.
	DisplayServer::Shutdown();
}
