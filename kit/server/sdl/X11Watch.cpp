#include "X11Watch.h"

#include <X11/Xproto.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>

namespace {

std::map<Window, int32> sWindows;   // the program's windows, to their tokens
// Windows of the program that are gone, destroyed from outside or by the
// program: requests about them fail for a while yet (those SDL makes before
// it hears of it, its own clean-up after, its wake-ups sent to the window it
// last waited on).
std::set<Window> sGone;
// The windows a window manager put the program's windows in (frames): they
// go when the window in them goes.
std::set<Window> sFrames;
// Windows another client destroyed that the program has not yet destroyed
// itself.
std::set<Window> sDestroyedByOther;
// Per connection, the serial of the last tree query about a window of ours
// that was not there.
std::map<Display*, unsigned long> sFailedQuery;
// SDL sends its wake-ups on a connection of its own, from the thread that
// wakes the server: their errors come on that thread.
std::mutex sLock;
XErrorHandler sPrevious = nullptr;
std::atomic<bool> sEnding{false};

int on_error(Display* display, XErrorEvent* error)
{
	if (error->error_code == BadWindow || error->error_code == BadDrawable) {
		Window window = Window(error->resourceid);
		std::lock_guard<std::mutex> guard(sLock);
		// A live window of ours that is not there was destroyed by someone
		// else; its DestroyNotify is on its way.
		if (sGone.count(window) || sWindows.count(window)) {
			sGone.insert(window);
			if (error->request_code == X_QueryTree)
				sFailedQuery[display] = error->serial;
			return 0;
		}
		// SDL asks for a window's parent (when the window moves, and before
		// it moves it) and translates a position from that parent without
		// looking at the answer, with at most the window's attributes and
		// geometry asked for in between. The query failed for a window of
		// ours that is gone: the parent it uses is whatever was on its
		// stack. Or the query came just before the window manager took down
		// the frame of a window that is gone.
		if (error->error_code == BadWindow && error->request_code == X_TranslateCoords) {
			auto failed = sFailedQuery.find(display);
			if ((failed != sFailedQuery.end() && error->serial > failed->second
					&& error->serial - failed->second <= 3)
				|| sFrames.count(window))
				return 0;
		}
	}
	// A window destroyed before SDL made its graphics context fails that
	// context's creation (told above, as about the window); SDL still frees
	// it later.
	if (error->error_code == BadGC && error->request_code == X_FreeGC)
		return 0;
	return sPrevious ? sPrevious(display, error) : 0;
}

// Xlib ends the process when this returns: it does not.
int on_io_error(Display* display)
{
	if (sEnding.exchange(true))
		pause();
	fflush(stdout);
	// The connection is gone. When a new one opens, the server is there and
	// it was this client that was cut off (xkill): the windows are gone as
	// if closed. Otherwise the display itself went away.
	const char* name = XDisplayString(display);
	if (Display* probe = XOpenDisplay(name)) {
		XCloseDisplay(probe);
		fflush(stderr);
		_exit(0);
	}
	fprintf(stderr, "cadrelle: lost the connection to the display %s\n", name ? name : "");
	fflush(stderr);
	_exit(1);
}

} // namespace

void X11Watch::Start()
{
	XErrorHandler previous = XSetErrorHandler(on_error);
	if (previous != on_error)
		sPrevious = previous;
	XSetIOErrorHandler(on_io_error);
}

void X11Watch::Add(Window window, int32 token)
{
	std::lock_guard<std::mutex> guard(sLock);
	sWindows[window] = token;
	sGone.erase(window);
	sDestroyedByOther.erase(window);
}

void X11Watch::Remove(Window window)
{
	std::lock_guard<std::mutex> guard(sLock);
	sWindows.erase(window);
	sGone.insert(window);
	sDestroyedByOther.erase(window);
}

void X11Watch::Reparented(const XEvent& event)
{
	if (event.type != ReparentNotify)
		return;
	std::lock_guard<std::mutex> guard(sLock);
	if (sWindows.count(event.xreparent.window))
		sFrames.insert(event.xreparent.parent);
}

int32 X11Watch::DestroyedFromOutside(const XEvent& event)
{
	if (event.type != DestroyNotify)
		return 0;
	std::lock_guard<std::mutex> guard(sLock);
	auto it = sWindows.find(event.xdestroywindow.window);
	if (it == sWindows.end())
		return 0;
	int32 token = it->second;
	sGone.insert(it->first);
	sDestroyedByOther.insert(it->first);
	sWindows.erase(it);
	return token;
}

bool X11Watch::DestroyedByOther(Window window)
{
	std::lock_guard<std::mutex> guard(sLock);
	return sDestroyedByOther.count(window) != 0;
}
