// A virtual screen in memory. It has no native windows: the server's
// registry and the pixels windows present are the whole of it, and the
// tests drive it through HeadlessScreen.

#include <cstdio>
#include <cstdlib>

#include "Backend.h"
#include "HeadlessScreen.h"

namespace {

status_t headless_open(DisplayServer*, std::string*)
{
	return B_OK;
}

void headless_close()
{
}

BRect headless_screen_frame()
{
	int32 width;
	int32 height;
	HeadlessScreen::GetScreenSize(&width, &height);
	return BRect(0, 0, width - 1, height - 1);
}

float headless_desktop_scale()
{
	return HeadlessScreen::Dpi() / 96.0f;
}

const BackendOps kHeadlessOps = {
	"headless",
	headless_open,
	headless_close,
	nullptr,  // create_window
	nullptr,  // destroy_window
	nullptr,  // set_title
	nullptr,  // set_frame
	nullptr,  // set_visible
	nullptr,  // raise
	nullptr,  // set_owner
	nullptr,  // answer_drag
	nullptr,  // present
	headless_screen_frame,
	nullptr,  // query_pointer
	nullptr,  // pump
	nullptr,  // wake
	nullptr,  // get_clipboard_text
	nullptr,  // set_clipboard_text
	headless_desktop_scale,
};

} // namespace

const BackendOps* headless_backend_ops()
{
	return &kHeadlessOps;
}
