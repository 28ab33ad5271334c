// The clipboard reaches the desktop's through the display server's SDL
// backend. SDL's dummy video driver keeps a clipboard of its own, which
// stands in for the desktop's here; the program has its own process.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Clipboard.h"
#include "DisplayServer.h"
#include "String.h"

TEST(DesktopClipboard, CopiedTextReachesTheDesktopAndComesBack)
{
	setenv("SDL_VIDEODRIVER", "dummy", 1);
	ASSERT_EQ(DisplayServer::SelectBackend("sdl"), B_OK);
	DisplayServer* server = DisplayServer::Default();
	ASSERT_EQ(server->InitCheck(), B_OK) << server->InitError();

	ASSERT_EQ(BClipboard::SetText("frame_\xC3\xA9"), B_OK);
	std::string desktop;
	ASSERT_TRUE(server->GetClipboardText(&desktop));
	EXPECT_EQ(desktop, "frame_\xC3\xA9");

	// Text another program put there is what a paste takes.
	ASSERT_TRUE(server->SetClipboardText("shot_"));
	BString text;
	ASSERT_EQ(BClipboard::GetText(&text), B_OK);
	EXPECT_STREQ(text.String(), "shot_");
	DisplayServer::Shutdown();
}
