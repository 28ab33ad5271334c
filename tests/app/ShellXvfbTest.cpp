// The program itself on a real X server (a private Xvfb) with the SDL
// backend: its window shows with its title and content size at its place,
// and closing it from the title bar ends the program with status 0.

#include <gtest/gtest.h>

#include <string>

#include "XvfbSession.h"

using namespace std::chrono_literals;

TEST(ShellXvfbTest, WindowShowsAndClosingItEndsTheProgramWithZero)
{
	xvfb::Server server;
	std::string why;
	if (!server.Start(&why))
		GTEST_SKIP() << why;
	xvfb::Client client(server.Name());
	ASSERT_TRUE(client.IsValid());

	xvfb::Process program;
	ASSERT_TRUE(program.Start({CADRELLE_PROGRAM},
		{"DISPLAY=" + server.Name(), "WAYLAND_DISPLAY", "CADRELLE_BACKEND"}));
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
