/*
 * Answers questions about the screen by asking the shared DisplayServer. Both constructors ignore
 * their argument and no state is kept, so objects made either way answer alike.
 */
#include "Screen.h"

#include "DisplayServer.h"

BScreen::BScreen(screen_id)
{
}

BScreen::BScreen(BWindow*)
{
}

BScreen::~BScreen() = default;

bool BScreen::IsValid() const
{
	return InitCheck() == B_OK;
}

status_t BScreen::InitCheck() const
{
	return DisplayServer::Default()->InitCheck();
}

const char* BScreen::InitMessage() const
{
	return DisplayServer::Default()->InitError().c_str();
}

BRect BScreen::Frame() const
{
	return DisplayServer::Default()->ScreenFrame();
}

rgb_color BScreen::DesktopColor() const
{
	return make_color(51, 102, 152);
}
