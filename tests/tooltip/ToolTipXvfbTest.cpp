// The tip on a real X server under a window manager: the application on the
// SDL backend, its requests posted as the path line posts them, the pointer
// moved by another X client. The tip shows half a second after the pointer
// rests, unframed, above the main window and next to the pointer; the main
// window keeps the focus; the tip goes after its hold time and when the
// pointer leaves. A screenshot of the shown tip is kept beside the test
// program (ToolTipXvfb_shown.png).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "XvfbSession.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Waits until the window is mapped (or unmapped); the time it took.
double wait_mapped(xvfb::Client& client, Window window, bool mapped, Clock::time_point since,
	std::chrono::milliseconds timeout)
{
	while (client.IsMapped(window) != mapped && Clock::now() - since < timeout)
		std::this_thread::sleep_for(2ms);
	if (client.IsMapped(window) != mapped)
		return -1;
	return std::chrono::duration<double>(Clock::now() - since).count();
}

TEST(ToolTipXvfbTest, TipShowsHoldsAndHidesWithoutTakingTheFocus)
{
	xvfb::Session session(xvfb::Session::kOpenbox);
	if (std::string why = session.Start(); !why.empty())
		GTEST_SKIP() << why;
	ASSERT_EQ(session.Connect(), "");
	xvfb::Client& client = session.TestClient();
	const std::string display = session.DisplayVariable();
	int commands[2];
	ASSERT_EQ(pipe(commands), 0);
	xvfb::Process program;
	ASSERT_TRUE(program.Start({TOOLTIP_PROBE},
		{display, "WAYLAND_DISPLAY", "CADRELLE_BACKEND"}, commands[0]));
	close(commands[0]);
	auto send = [&](const std::string& command) {
		std::string line = command + "\n";
		ASSERT_EQ(write(commands[1], line.data(), line.size()), ssize_t(line.size()));
		std::string reply;
		ASSERT_TRUE(program.ReadLine(&reply, 10s));
		ASSERT_EQ(reply, "posted");
	};

	Window main = client.WaitForWindow("Cadrelle", 20s);
	ASSERT_NE(main, 0u);
	ASSERT_TRUE(client.WaitFocus(main, 10s)) << "the main window did not get the focus";
	Window tip = client.WaitForAnyWindow("tool_tip", 10s);
	ASSERT_NE(tip, 0u);
	EXPECT_FALSE(client.IsMapped(tip));

	int mx, my, mw, mh;
	ASSERT_TRUE(client.Geometry(main, &mx, &my, &mw, &mh));
	const int px = mx + 60;
	const int py = my + 150;
	client.WarpPointer(px, py);
	// Lets the program see the pointer arrive before the request goes.
	std::this_thread::sleep_for(100ms);

	Clock::time_point posted = Clock::now();
	send("go " + std::to_string(px) + " " + std::to_string(py));
	double shown = wait_mapped(client, tip, true, posted, 5s);
	ASSERT_GT(shown, 0) << "the tip did not show";
	EXPECT_GE(shown, 0.5);
	EXPECT_LE(shown, 0.7);
	const Clock::time_point shownAt = Clock::now();
	std::system(("import -display " + session.Name() + " -window root ToolTipXvfb_shown.png"
		" 2>/dev/null").c_str());

	// Unframed and unmanaged, next to the pointer, above the main window.
	EXPECT_TRUE(client.IsOverrideRedirect(tip));
	EXPECT_EQ(client.TopLevel(tip), tip);
	int tx, ty, tw, th;
	ASSERT_TRUE(client.Geometry(tip, &tx, &ty, &tw, &th));
	EXPECT_EQ(tx, px + 10);
	EXPECT_EQ(ty, py + 16);
	EXPECT_GT(tw, mw) << "the whole path is wider than the main window";
	std::vector<Window> stack = client.Stacking();
	auto tipAt = std::find(stack.begin(), stack.end(), tip);
	auto mainAt = std::find(stack.begin(), stack.end(), client.TopLevel(main));
	ASSERT_NE(tipAt, stack.end());
	ASSERT_NE(mainAt, stack.end());
	EXPECT_GT(tipAt, mainAt);
	EXPECT_EQ(client.Focus(), main);

	// The hold time: about 3 s after it showed.
	double held = wait_mapped(client, tip, false, shownAt, 6s);
	ASSERT_GT(held, 0) << "the tip did not hide by itself";
	EXPECT_GE(held, 2.9);
	EXPECT_LE(held, 3.4);
	EXPECT_EQ(client.Focus(), main);

	// A move clears the time-out; the tip comes back, and goes as soon as
	// the pointer leaves the rectangle.
	client.WarpPointer(px + 10, py);
	Clock::time_point moved = Clock::now();
	double again = wait_mapped(client, tip, true, moved, 5s);
	ASSERT_GT(again, 0) << "the tip did not come back after a move";
	EXPECT_GE(again, 0.45);
	client.WarpPointer(px + 10, py + 40);
	double left = wait_mapped(client, tip, false, Clock::now(), 5s);
	ASSERT_GT(left, 0) << "the tip did not hide when the pointer left";
	EXPECT_LE(left, 0.3);
	EXPECT_EQ(client.Focus(), main);
	printf("tip shown %.3f s after the request, hid %.3f s after it showed, "
		"back %.3f s after a move, gone %.3f s after the pointer left\n",
		shown, held, again, left);

	close(commands[1]);
	client.Close(main);
	EXPECT_EQ(program.Wait(20s), 0);
}

} // namespace
