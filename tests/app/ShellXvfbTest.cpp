// The program itself on a real X server (a private Xvfb) with the SDL
// backend: its window shows with its title and content size at its place,
// and closing it from the title bar ends the program with status 0; so do
// another client destroying the window or cutting the program off, without
// an X error; the server going away ends it with 1 and one line.

#include <gtest/gtest.h>

#include <string>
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

TEST(ShellXvfbTest, EndsLikeACloseWhateverEndsTheWindowAndFailsOnlyWithoutTheServer)
{
	enum How { kDeleteWindow, kDestroyWindow, kKillClient, kServerGone };
	const struct Case {
		const char* what;
		How how;
		int status;
		std::string says;  // part of the one line it may say; empty for none
	} cases[] = {
		{"WM_DELETE_WINDOW", kDeleteWindow, 0, ""},
		{"destroyed by another client (xdotool windowclose)", kDestroyWindow, 0, ""},
		{"its connection killed (xkill)", kKillClient, 0, ""},
		{"the X server gone", kServerGone, 1, "cadrelle: lost the connection to the display :"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		xvfb::Session session;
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
		switch (c.how) {
			case kDeleteWindow:
				client->Close(window);
				break;
			case kDestroyWindow:
				client->Destroy(window);
				break;
			case kKillClient:
				client->KillClient(window);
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
