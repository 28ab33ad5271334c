// The program itself on a real X server (a private Xvfb) with the SDL
// backend: its window shows with its title and content size at its place,
// and closing it from the title bar ends the program with status 0; so do
// another client destroying the window or cutting the program off, without
// an X error, with or without a window manager; the server going away ends
// it with 1 and one line.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "XvfbSession.h"

using namespace std::chrono_literals;

TEST(ShellXvfbTest, WindowShowsAndClosingItEndsTheProgramWithZero)
{
	xvfb::Session session;
	if (std::string why = session.Start(); !why.empty())
		GTEST_SKIP() << why;
	ASSERT_EQ(session.Connect(), "");
	xvfb::Client& client = session.TestClient();

	xvfb::Process program;
	ASSERT_TRUE(program.Start({CADRELLE_PROGRAM},
		{session.DisplayVariable(), "WAYLAND_DISPLAY", "CADRELLE_BACKEND"}));
	Window window = client.WaitForWindow("Cadrelle", 20s);
	ASSERT_NE(window, 0u);
	EXPECT_EQ(client.Title(window), "Cadrelle");
	int x, y, width, height;
	ASSERT_TRUE(client.Geometry(window, &x, &y, &width, &height));
	EXPECT_EQ(x, 100);
	EXPECT_EQ(y, 100);
	EXPECT_EQ(width, 201);
	EXPECT_EQ(height, 301);

	client.Close(window);
	EXPECT_EQ(program.Wait(20s), 0);
}

// Runs one of the desktop's tools on the session's server; its exit status.
int run_tool(xvfb::Session& session, const std::vector<std::string>& argv)
{
	xvfb::Process tool;
	if (!tool.Start(argv, {session.DisplayVariable()}, -1, true))
		return -1;
	return tool.Wait(20s);
}

// Each way a window goes, with the tool a person uses for it, on a window
// that has been on screen a while (drawn, its manager's properties on it),
// without a manager and under two: under a manager, the X server deletes a
// destroyed window's properties after it is gone, which is what a program
// may misread. The program must end every time, with the status the way
// calls for.
TEST(ShellXvfbTest, EndsLikeACloseWhateverEndsTheWindowAndFailsOnlyWithoutTheServer)
{
	const std::string xdotool = xvfb::find_program("xdotool");
	const std::string xkill = xvfb::find_program("xkill");
	if (xdotool.empty() || xkill.empty())
		GTEST_SKIP() << "xdotool and xkill are not installed (scripts/test.sh installs them)";
	enum How { kClose, kDestroyWindow, kKillClient, kServerGone };
	const struct Case {
		const char* what;
		How how;
		int status;
		std::string says;  // part of the one line it may say; empty for none
	} cases[] = {
		{"closed (WM_DELETE_WINDOW, or the manager's close)", kClose, 0, ""},
		{"destroyed by another client (xdotool windowclose)", kDestroyWindow, 0, ""},
		{"its connection killed (xkill)", kKillClient, 0, ""},
		{"the X server gone", kServerGone, 1, "cadrelle: lost the connection to the display :"},
	};
	for (xvfb::Session::Manager manager :
		{xvfb::Session::kNoManager, xvfb::Session::kOpenbox, xvfb::Session::kIcewm}) {
		for (const Case& c : cases) {
			SCOPED_TRACE(std::string(c.what) + ", " + xvfb::Session::ManagerName(manager));
			xvfb::Session session(manager);
			if (std::string why = session.Start(); !why.empty())
				GTEST_SKIP() << why;
			ASSERT_EQ(session.Connect(), "");
			xvfb::Client* client = &session.TestClient();

			// Its error output joins its standard output, which the test reads.
			xvfb::Process program;
			ASSERT_TRUE(program.Start({"/bin/sh", "-c", "exec \"$0\" 2>&1", CADRELLE_PROGRAM},
				{session.DisplayVariable(), "WAYLAND_DISPLAY", "CADRELLE_BACKEND"}));
			Window window = client->WaitForWindow("Cadrelle", 20s);
			ASSERT_NE(window, 0u);
			const auto drawnBy = xvfb::Clock::now() + 20s;
			while (!client->Drawn(window) && xvfb::Clock::now() < drawnBy)
				std::this_thread::sleep_for(20ms);
			ASSERT_TRUE(client->Drawn(window));
			const std::string id = std::to_string(window);
			switch (c.how) {
				case kClose:
					if (manager == xvfb::Session::kNoManager)
						client->Close(window);
					else
						client->CloseByManager(window);
					break;
				case kDestroyWindow:
					ASSERT_EQ(run_tool(session, {xdotool, "windowclose", id}), 0);
					break;
				case kKillClient:
					ASSERT_EQ(run_tool(session, {xkill, "-id", id}), 0);
					break;
				case kServerGone:
					session.StopServer();
					break;
			}
			EXPECT_EQ(program.Wait(20s), c.status);
			std::vector<std::string> lines;
			std::string all;
			std::string line;
			while (program.ReadLine(&line, 2s)) {
				lines.push_back(line);
				all += line + "\n";
			}
			if (c.says.empty()) {
				EXPECT_TRUE(lines.empty()) << all;
			} else {
				ASSERT_EQ(lines.size(), 1u) << all;
				EXPECT_EQ(lines[0].rfind(c.says, 0), 0u) << all;
			}
		}
	}
}
