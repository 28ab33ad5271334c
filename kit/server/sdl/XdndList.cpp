/*
 * Asks the current owner of the XdndSelection selection for its text/uri-list and turns the answer
 * into local paths. Fetch opens a second connection on first use, requests the conversion there,
 * waits a bounded time for the SelectionNotify, then reads the property and parses it line by
 * line. The connection, its window and the atoms are kept in file-level variables between calls
 * until Close, and no lock guards them.
 */
#include "XdndList.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <cctype>
#include <chrono>
#include <cstring>

namespace {

Display* sOwn = nullptr;
Window sRequestor = None;
Atom sSelection = None;
Atom sUriList = None;
Atom sProperty = None;

// How long a source may take to answer: it answers in its own event loop,
// between two motions of the pointer.
constexpr auto kAnswer = std::chrono::milliseconds(300);

bool open_own(Display* display)
{
	// Later calls reuse the connection already open, whatever display they pass.
	if (sOwn)
		return true;
	sOwn = XOpenDisplay(DisplayString(display));
	if (!sOwn)
		return false;
	// Never mapped: it only receives the SelectionNotify and holds the property with the list.
	sRequestor = XCreateWindow(sOwn, DefaultRootWindow(sOwn), -10, -10, 1, 1, 0, 0, InputOnly,
		CopyFromParent, 0, nullptr);
	sSelection = XInternAtom(sOwn, "XdndSelection", False);
	sUriList = XInternAtom(sOwn, "text/uri-list", False);
	sProperty = XInternAtom(sOwn, "CADRELLE_DRAGGED", False);
	if (sRequestor == None || sSelection == None || sUriList == None || sProperty == None) {
		// Resets sOwn, so the next Fetch starts afresh instead of using a half-made setup.
		XdndList::Close();
		return false;
	}
	return true;
}

int hex(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	// The cast matters: tolower is undefined for negative char values other than EOF.
	c = char(tolower(static_cast<unsigned char>(c)));
	return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// file:///a%20b or file://localhost/a: the local path; empty for another
// scheme or host.
std::string path_of_uri(const std::string& uri)
{
	const std::string scheme = "file://";
	if (uri.compare(0, scheme.size(), scheme) != 0)
		return std::string();
	size_t slash = uri.find('/', scheme.size());
	if (slash == std::string::npos)
		return std::string();
	std::string host = uri.substr(scheme.size(), slash - scheme.size());
	if (!host.empty() && host != "localhost")
		return std::string();
	std::string path;
	for (size_t i = slash; i < uri.size(); i++) {
		// "%20" gives 2 * 16 + 0 = 32, a space. A '%' without two hex digits after it is kept as
		// it stands.
		if (uri[i] == '%' && i + 2 < uri.size() && hex(uri[i + 1]) >= 0
			&& hex(uri[i + 2]) >= 0) {
			path += char(hex(uri[i + 1]) * 16 + hex(uri[i + 2]));
			i += 2;
		} else {
			path += uri[i];
		}
	}
	return path;
}

} // namespace

bool XdndList::Fetch(Display* display, Time time, std::vector<std::string>* paths)
{
	paths->clear();
	if (!open_own(display))
		return false;
	// An answer to an earlier drag that came too late is no answer now.
	XEvent event;
	while (XPending(sOwn) > 0)
		XNextEvent(sOwn, &event);
	XDeleteProperty(sOwn, sRequestor, sProperty);
	XConvertSelection(sOwn, sSelection, sUriList, sProperty, sRequestor, time);
	XFlush(sOwn);
	const auto deadline = std::chrono::steady_clock::now() + kAnswer;
	bool answered = false;
	while (!answered) {
		while (!answered && XPending(sOwn) > 0) {
			XNextEvent(sOwn, &event);
			// The time tells this request's answer from a late one to an earlier request.
			answered = event.type == SelectionNotify && event.xselection.requestor == sRequestor
				&& (event.xselection.time == time || event.xselection.time == CurrentTime);
		}
		if (answered)
			break;
		// Xlib's queue is empty here, so waiting on the socket cannot miss an event already read.
		// The time left is recomputed each round, so unrelated events don't extend the wait.
		auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
			deadline - std::chrono::steady_clock::now());
		if (left.count() <= 0)
			return false;
		pollfd wait = {ConnectionNumber(sOwn), POLLIN, 0};
		if (poll(&wait, 1, int(left.count())) < 0)
			return false;
	}
	// None means the conversion was refused or the selection has no owner.
	if (event.xselection.property == None)
		return false;
	Atom type = None;
	int format = 0;
	unsigned long count = 0;
	unsigned long after = 0;
	unsigned char* data = nullptr;
	if (XGetWindowProperty(sOwn, sRequestor, sProperty, 0, 1 << 20, True, AnyPropertyType,
			&type, &format, &count, &after, &data) != Success || !data) {
		return false;
	}
	std::string list;
	// Data in another format leaves the list empty, and Fetch returns false.
	if (format == 8)
		list.assign(reinterpret_cast<const char*>(data), count);
	XFree(data);
	// One URI a line, lines ended by CR LF; '#' starts a comment.
	size_t start = 0;
	while (start < list.size()) {
		size_t end = list.find('\n', start);
		if (end == std::string::npos)
			end = list.size();
		std::string line = list.substr(start, end - start);
		if (!line.empty() && line.back() == '\r')
			line.pop_back();
		if (!line.empty() && line[0] != '#') {
			std::string path = path_of_uri(line);
			if (!path.empty())
				paths->push_back(path);
		}
		// After a last line without '\n' this is size + 1, which ends the loop.
		start = end + 1;
	}
	return !paths->empty();
}

void XdndList::Close()
{
	if (!sOwn)
		return;
	// The window must go before its connection is closed.
	if (sRequestor != None)
		XDestroyWindow(sOwn, sRequestor);
	XCloseDisplay(sOwn);
	sOwn = nullptr;
	sRequestor = None;
}
