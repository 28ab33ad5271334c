#include "DesktopScale.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr float kPlainDpi = 96;

// A positive number and nothing after it but blanks; 0 otherwise.
float parse_number(const char* text, bool wholeOnly)
{
	if (text == nullptr)
		return 0;
	errno = 0;
	char* end = nullptr;
	double value = strtod(text, &end);
	if (errno != 0 || end == text)
		return 0;
	while (*end == ' ' || *end == '\t')
		end++;
	if (*end != '\0' || !(value > 0) || value > 10000)
		return 0;
	if (wholeOnly && value != double(long(value)))
		return 0;
	return float(value);
}

// Xft.dpi from the resource database the X server holds for the session
// (what xrdb loads), read on a connection of our own: SDL's is not handed
// out before its first window. 0 when the display or the resource is not
// there.
float xft_dpi()
{
	const char* name = getenv("DISPLAY");
	if (name == nullptr || *name == '\0')
		return 0;
	Display* display = XOpenDisplay(nullptr);
	if (display == nullptr)
		return 0;
	float dpi = 0;
	if (const char* resources = XResourceManagerString(display)) {
		XrmInitialize();
		if (XrmDatabase database = XrmGetStringDatabase(resources)) {
			char* type = nullptr;
			XrmValue value;
			if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr
				&& type != nullptr && strcmp(type, "String") == 0)
				dpi = parse_number(value.addr, false);
			XrmDestroyDatabase(database);
		}
	}
	XCloseDisplay(display);
	return dpi;
}

} // namespace

float x11_desktop_scale()
{
	float scale = 1;
	if (float dpi = xft_dpi(); dpi > 0)
		scale = dpi / kPlainDpi;
	// GTK takes whole scales only.
	if (float gdk = parse_number(getenv("GDK_SCALE"), true); gdk > 0)
		scale = std::max(scale, gdk);
	return scale;
}
