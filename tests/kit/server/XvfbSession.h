#pragma once
// What the tests of real windows need from a real X server: a private Xvfb,
// programs started on it with their output read line by line, and an X11
// client that does what a person and a file manager do (finds a window by
// its title, closes it from the title bar, drags files onto it with the XDND
// protocol, offering text/uri-list).

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <initializer_list>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ChildEnvironment.h"


namespace xvfb {

using Clock = std::chrono::steady_clock;

// Looks again until the condition holds: the program under test is another
// process, whose state a test can only look at.
template<class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout)
{
	const auto deadline = Clock::now() + timeout;
	while (Clock::now() < deadline) {
		if (condition())
			return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
	}
	return condition();
}

inline std::string find_program(const char* name)
{
	const char* path = getenv("PATH");
	std::string dirs = path ? path : "/usr/bin:/bin";
	size_t start = 0;
	while (start <= dirs.size()) {
		size_t end = dirs.find(':', start);
		if (end == std::string::npos)
			end = dirs.size();
		std::string candidate = dirs.substr(start, end - start) + "/" + name;
		if (access(candidate.c_str(), X_OK) == 0)
			return candidate;
		start = end + 1;
	}
	return std::string();
}

// A child process whose standard output is read line by line.
class Process {
public:
	Process() = default;
	Process(const Process&) = delete;
	Process& operator=(const Process&) = delete;
	~Process() { Kill(); }

	// env: "NAME=value" to set, "NAME" to remove. extraFd, when >= 0, is
	// passed to the child as its descriptor 3; quiet sends its error output
	// to /dev/null.
	bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
		int extraFd = -1, bool quiet = false)
	{
		std::vector<std::string> environment;
		std::vector<char*> envp = child_environment(env, &environment);
		std::vector<std::string> args = argv;
		std::vector<char*> argp;
		for (std::string& arg : args)
			argp.push_back(arg.data());
		argp.push_back(nullptr);

		int out[2];
		if (pipe2(out, O_CLOEXEC) != 0)
			return false;
		int null = quiet ? open("/dev/null", O_WRONLY | O_CLOEXEC) : -1;
		const pid_t parent = getpid();
		fPid = fork();
		if (fPid == 0) {
			// Only async-signal-safe calls until exec. The child goes with
			// the test, even when the test is killed: no Xvfb is left behind.
			prctl(PR_SET_PDEATHSIG, SIGKILL);
			if (getppid() != parent)
				_exit(127);
			dup2(out[1], 1);
			if (extraFd >= 0)
				dup2(extraFd, 3);
			if (null >= 0)
				dup2(null, 2);
			close(out[0]);
			close(out[1]);
			execve(argp[0], argp.data(), envp.data());
			_exit(127);
		}
		if (null >= 0)
			close(null);
		close(out[1]);
		if (fPid < 0) {
			close(out[0]);
			fPid = -1;
			return false;
		}
		fOut = out[0];
		return true;
	}

	// The next line of output, or false when none came in time.
	bool ReadLine(std::string* line, std::chrono::milliseconds timeout)
	{
		const auto deadline = Clock::now() + timeout;
		for (;;) {
			size_t newline = fBuffer.find('\n');
			if (newline != std::string::npos) {
				*line = fBuffer.substr(0, newline);
				fBuffer.erase(0, newline + 1);
				return true;
			}
			auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
				deadline - Clock::now());
			if (fOut < 0 || left.count() <= 0)
				return false;
			pollfd p = {fOut, POLLIN, 0};
			if (poll(&p, 1, int(left.count())) <= 0)
				continue;
			char chunk[512];
			ssize_t n = read(fOut, chunk, sizeof chunk);
			if (n <= 0) {
				close(fOut);
				fOut = -1;
				continue;
			}
			fBuffer.append(chunk, size_t(n));
		}
	}

	// The exit status, -1 when it was killed by a signal, -2 when it did
	// not end in time.
	int Wait(std::chrono::milliseconds timeout)
	{
		const auto deadline = Clock::now() + timeout;
		while (fPid > 0) {
			int status = 0;
			pid_t done = waitpid(fPid, &status, WNOHANG);
			if (done == fPid) {
				fPid = -1;
				return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
			}
			if (Clock::now() > deadline)
				return -2;
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
		}
		return -1;
	}

	void Kill()
	{
		if (fPid > 0) {
			kill(fPid, SIGKILL);
			waitpid(fPid, nullptr, 0);
			fPid = -1;
		}
		if (fOut >= 0) {
			close(fOut);
			fOut = -1;
		}
	}

	pid_t Pid() const { return fPid; }

private:
	pid_t fPid = -1;
	int fOut = -1;
	std::string fBuffer;
};

// A private X server on a free display number, gone with the object.
class Server {
public:
	// False (with why) when Xvfb is not installed or does not start.
	bool Start(std::string* why)
	{
		std::string xvfb = find_program("Xvfb");
		if (xvfb.empty()) {
			*why = "Xvfb is not installed (scripts/test.sh installs it)";
			return false;
		}
		int fds[2];
		if (pipe(fds) != 0) {
			*why = "no pipe";
			return false;
		}
		// Xvfb writes the display number it took to descriptor 3, and on
		// its error output a line for each number it found taken.
		bool started = fProcess.Start({xvfb, "-displayfd", "3", "-screen", "0", "1280x800x24",
			"-nolisten", "tcp", "-noreset"}, {}, fds[1], true);
		close(fds[1]);
		std::string number;
		if (started) {
			pollfd p = {fds[0], POLLIN, 0};
			char c;
			while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
				number += c;
		}
		close(fds[0]);
		if (number.empty()) {
			*why = "Xvfb did not start";
			return false;
		}
		fName = ":" + number;
		return true;
	}

	const std::string& Name() const { return fName; }

	// The server goes away, as when its machine or session ends.
	void Stop() { fProcess.Kill(); }

private:
	Process fProcess;
	std::string fName;
};

// An X11 client on the test's server.
class Client {
public:
	explicit Client(const std::string& display)
	{
		fDisplay = XOpenDisplay(display.c_str());
		if (fDisplay)
			fRoot = DefaultRootWindow(fDisplay);
		// The program's windows come and go while the tests look at them:
		// asking about one that just went is an answer, not the end.
		XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
	}
	~Client()
	{
		if (fDisplay) {
			if (fSource)
				XDestroyWindow(fDisplay, fSource);
			XCloseDisplay(fDisplay);
		}
	}
	Client(const Client&) = delete;
	Client& operator=(const Client&) = delete;

	bool IsValid() const { return fDisplay != nullptr; }

	Atom Intern(const char* name) { return XInternAtom(fDisplay, name, False); }

	// The window with that title, waiting for it to be mapped; 0 when none.
	Window WaitForWindow(const char* title, std::chrono::milliseconds timeout)
	{
		const auto deadline = Clock::now() + timeout;
		while (Clock::now() < deadline) {
			Window found = Find(fRoot, title);
			if (found) {
				XWindowAttributes attributes;
				if (XGetWindowAttributes(fDisplay, found, &attributes)
					&& attributes.map_state == IsViewable)
					return found;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(50));
		}
		return 0;
	}

	// The window with that title, shown or not; 0 when none came in time.
	Window WaitForAnyWindow(const char* title, std::chrono::milliseconds timeout)
	{
		const auto deadline = Clock::now() + timeout;
		while (Clock::now() < deadline) {
			if (Window found = Find(fRoot, title))
				return found;
			std::this_thread::sleep_for(std::chrono::milliseconds(50));
		}
		return 0;
	}

	// Waits until no window with that title is mapped.
	bool WaitNoneMapped(const char* title, std::chrono::milliseconds timeout)
	{
		const auto deadline = Clock::now() + timeout;
		while (Clock::now() < deadline) {
			Window found = Find(fRoot, title);
			if (!found || !IsMapped(found))
				return true;
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
		}
		return false;
	}

	bool IsMapped(Window window)
	{
		XWindowAttributes attributes;
		return XGetWindowAttributes(fDisplay, window, &attributes)
			&& attributes.map_state != IsUnmapped;
	}

	// Waits until the window is mapped (or unmapped).
	bool WaitMapped(Window window, bool mapped, std::chrono::milliseconds timeout)
	{
		const auto deadline = Clock::now() + timeout;
		while (Clock::now() < deadline) {
			if (IsMapped(window) == mapped)
				return true;
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
		}
		return false;
	}

	// Whether a window manager runs on the server and says so on the root.
	bool HasManager()
	{
		Atom type;
		int format;
		unsigned long count, after;
		unsigned char* data = nullptr;
		bool found = XGetWindowProperty(fDisplay, fRoot, Intern("_NET_SUPPORTING_WM_CHECK"), 0,
						 1, False, AnyPropertyType, &type, &format, &count, &after, &data)
				== Success
			&& data && count == 1;
		if (data)
			XFree(data);
		return found;
	}

	// The child of the root that holds the window: the manager's frame for a
	// managed window, the window itself otherwise.
	Window TopLevel(Window window)
	{
		for (;;) {
			Window root, parent, *children = nullptr;
			unsigned int count = 0;
			if (!XQueryTree(fDisplay, window, &root, &parent, &children, &count))
				return window;
			if (children)
				XFree(children);
			if (parent == fRoot || parent == 0)
				return window;
			window = parent;
		}
	}

	// Whether the keyboard focus is in the top-level window.
	bool FocusWithin(Window top)
	{
		Window focus = Focus();
		return focus > PointerRoot && TopLevel(focus) == top;
	}

	// The children of the root that are on screen.
	std::set<Window> Shown()
	{
		std::set<Window> shown;
		for (Window window : Stacking()) {
			XWindowAttributes attributes;
			if (XGetWindowAttributes(fDisplay, window, &attributes)
				&& attributes.map_state == IsViewable)
				shown.insert(window);
		}
		return shown;
	}

	// A child of the root on screen that was not among those before.
	Window NewlyShown(const std::set<Window>& before)
	{
		for (Window window : Shown()) {
			if (before.count(window) == 0)
				return window;
		}
		return 0;
	}

	// What the window shows in the rectangle, as 0xRRGGBB; empty when the
	// server gives nothing.
	std::vector<uint32_t> Grab(Window window, int left, int top, int width, int height)
	{
		std::vector<uint32_t> pixels;
		XImage* image = XGetImage(fDisplay, window, left, top, unsigned(width),
			unsigned(height), AllPlanes, ZPixmap);
		if (!image)
			return pixels;
		for (int y = 0; y < height; y++) {
			for (int x = 0; x < width; x++)
				pixels.push_back(uint32_t(XGetPixel(image, x, y) & 0xffffff));
		}
		XDestroyImage(image);
		return pixels;
	}

	// Whether the middle of the window shows anything but black: drawn.
	bool Drawn(Window window)
	{
		XWindowAttributes attributes;
		if (!XGetWindowAttributes(fDisplay, window, &attributes) || attributes.width < 20
			|| attributes.height < 20)
			return false;
		for (uint32_t pixel : Grab(window, attributes.width / 2 - 5, attributes.height / 2 - 5,
				 11, 11)) {
			if (pixel != 0)
				return true;
		}
		return false;
	}

	// A window the window manager leaves alone: no frame, no focus.
	bool IsOverrideRedirect(Window window)
	{
		XWindowAttributes attributes;
		return XGetWindowAttributes(fDisplay, window, &attributes)
			&& attributes.override_redirect;
	}

	// The top-level windows, bottom to top.
	std::vector<Window> Stacking()
	{
		std::vector<Window> order;
		Window root, parent, *children = nullptr;
		unsigned int count = 0;
		if (XQueryTree(fDisplay, fRoot, &root, &parent, &children, &count)) {
			order.assign(children, children + count);
			if (children)
				XFree(children);
		}
		return order;
	}

	bool WaitFocus(Window window, std::chrono::milliseconds timeout)
	{
		const auto deadline = Clock::now() + timeout;
		while (Clock::now() < deadline) {
			if (Focus() == window)
				return true;
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
		}
		return false;
	}

	Window Focus()
	{
		Window focus = 0;
		int revert;
		XGetInputFocus(fDisplay, &focus, &revert);
		return focus;
	}

	std::string Title(Window window)
	{
		std::string result;
		Atom utf8 = Intern("UTF8_STRING");
		Atom type;
		int format;
		unsigned long count, after;
		unsigned char* data = nullptr;
		if (XGetWindowProperty(fDisplay, window, Intern("_NET_WM_NAME"), 0, 1024, False, utf8,
				&type, &format, &count, &after, &data) == Success && data) {
			result.assign(reinterpret_cast<char*>(data), count);
			XFree(data);
		}
		return result;
	}

	// The window it is a dialog of (WM_TRANSIENT_FOR); 0 for none.
	Window TransientFor(Window window)
	{
		Window owner = 0;
		if (!XGetTransientForHint(fDisplay, window, &owner))
			return 0;
		return owner;
	}

	// The names of the atoms in a property of type ATOM (the window's
	// types, its states).
	std::vector<std::string> AtomNames(Window window, const char* property)
	{
		std::vector<std::string> names;
		Atom type;
		int format;
		unsigned long count, after;
		unsigned char* data = nullptr;
		if (XGetWindowProperty(fDisplay, window, Intern(property), 0, 64, False, XA_ATOM, &type,
				&format, &count, &after, &data) == Success && data && format == 32) {
			const Atom* atoms = reinterpret_cast<const Atom*>(data);
			for (unsigned long i = 0; i < count; i++) {
				if (char* name = XGetAtomName(fDisplay, atoms[i])) {
					names.emplace_back(name);
					XFree(name);
				}
			}
		}
		if (data)
			XFree(data);
		return names;
	}

	// Whether the first top-level window is stacked above the second.
	bool StackedAbove(Window upper, Window lower)
	{
		std::vector<Window> order = Stacking();
		auto a = std::find(order.begin(), order.end(), upper);
		auto b = std::find(order.begin(), order.end(), lower);
		return a != order.end() && b != order.end() && a > b;
	}

	// Left top in root coordinates and size.
	bool Geometry(Window window, int* x, int* y, int* width, int* height)
	{
		XWindowAttributes attributes;
		if (!XGetWindowAttributes(fDisplay, window, &attributes))
			return false;
		Window child;
		XTranslateCoordinates(fDisplay, window, fRoot, 0, 0, x, y, &child);
		*width = attributes.width;
		*height = attributes.height;
		return true;
	}

	// What a title bar's close button does: WM_DELETE_WINDOW.
	void Close(Window window)
	{
		XEvent event;
		memset(&event, 0, sizeof event);
		event.xclient.type = ClientMessage;
		event.xclient.window = window;
		event.xclient.message_type = Intern("WM_PROTOCOLS");
		event.xclient.format = 32;
		event.xclient.data.l[0] = long(Intern("WM_DELETE_WINDOW"));
		event.xclient.data.l[1] = CurrentTime;
		XSendEvent(fDisplay, window, False, NoEventMask, &event);
		XFlush(fDisplay);
	}

	// What a window manager's close does (its title bar's button, its
	// Alt+F4): the client asks the manager, which asks the window.
	void CloseByManager(Window window)
	{
		XEvent event;
		memset(&event, 0, sizeof event);
		event.xclient.type = ClientMessage;
		event.xclient.window = window;
		event.xclient.message_type = Intern("_NET_CLOSE_WINDOW");
		event.xclient.format = 32;
		event.xclient.data.l[0] = CurrentTime;
		event.xclient.data.l[1] = 2;   // from a pager or a tool: the user
		XSendEvent(fDisplay, fRoot, False, SubstructureRedirectMask | SubstructureNotifyMask,
			&event);
		XFlush(fDisplay);
	}

	// Maps windows of the test's own until a manager puts one in a frame
	// (one mapped too early may be left alone for good); they go again.
	bool WaitManagerFrames(std::chrono::milliseconds timeout)
	{
		const auto deadline = Clock::now() + timeout;
		while (Clock::now() < deadline) {
			Window probe = XCreateSimpleWindow(fDisplay, fRoot, 0, 0, 50, 50, 0, 0, 0);
			XStoreName(fDisplay, probe, "manager probe");
			XMapWindow(fDisplay, probe);
			XSync(fDisplay, False);
			const auto retry = std::min(deadline, Clock::now() + std::chrono::milliseconds(500));
			bool framed = false;
			while (!framed && Clock::now() < retry) {
				framed = TopLevel(probe) != probe && IsMapped(probe);
				if (!framed)
					std::this_thread::sleep_for(std::chrono::milliseconds(20));
			}
			XDestroyWindow(fDisplay, probe);
			XSync(fDisplay, False);
			if (framed)
				return true;
		}
		return false;
	}

	// What another client may do to any window: destroy it outright.
	void Destroy(Window window)
	{
		XDestroyWindow(fDisplay, window);
		XFlush(fDisplay);
	}

	// Another program's window, mapped, that takes the keyboard focus.
	Window CreateFocusedWindow()
	{
		Window window = XCreateSimpleWindow(fDisplay, fRoot, 0, 600, 100, 100, 0, 0, 0);
		XStoreName(fDisplay, window, "another program");
		XMapWindow(fDisplay, window);
		XSync(fDisplay, False);
		if (!WaitMapped(window, true, std::chrono::seconds(10)))
			return 0;
		SetFocus(window);
		return window;
	}

	// What a window manager does when the user picks a window.
	void SetFocus(Window window)
	{
		XSetInputFocus(fDisplay, window, RevertToParent, CurrentTime);
		XSync(fDisplay, False);
	}

	// What xkill does: the server closes the connection of the client that
	// made the window.
	void KillClient(Window window)
	{
		XKillClient(fDisplay, window);
		XFlush(fDisplay);
	}

	void WarpPointer(int x, int y)
	{
		XWarpPointer(fDisplay, None, fRoot, 0, 0, 0, 0, x, y);
		XSync(fDisplay, False);
	}

	// Drags the files onto the screen point and lets go there, as a file
	// manager does: XdndEnter offering text/uri-list, XdndPosition, then
	// XdndDrop once the target accepts (or regardless, as some sources
	// drop), serving the list through the XdndSelection. The pointer itself
	// is not moved. Returns what went wrong, or an empty string.
	std::string DropFiles(const std::vector<std::string>& paths, int x, int y,
		bool evenIfRefused = false)
	{
		Drag drag;
		if (!Enter(paths, x, y, &drag))
			return "no XdndAware window at the point";
		XEvent event;
		if (!WaitClientMessage("XdndStatus", &event, &drag.list))
			return "no XdndStatus";
		// SDL says yes to any list at once; the window's own answer follows,
		// once it has read the list. A user lets go after both, and so does
		// this drag: an answer still on its way would be taken for the next
		// drag's first.
		bool accepted = event.xclient.data.l[1] & 1;
		if (WaitClientMessage("XdndStatus", &event, &drag.list, std::chrono::seconds(5)))
			accepted = event.xclient.data.l[1] & 1;
		if (!accepted && !evenIfRefused) {
			Send(drag.target, "XdndLeave", {long(fSource), 0, 0, 0, 0});
			return "the target refused the drop";
		}
		Send(drag.target, "XdndDrop", {long(fSource), 0, long(drag.time), 0, 0});
		if (!WaitClientMessage("XdndFinished", &event, &drag.list))
			return "no XdndFinished";
		return std::string();
	}

	// Drags the files over the screen point without letting go, as a file
	// manager does while the user moves, serving the list to whoever asks:
	// the target's last answer in the time given (1 taken, 0 refused, -1
	// none). The drag then leaves the target.
	int DragOver(const std::vector<std::string>& paths, int x, int y,
		std::chrono::milliseconds settle)
	{
		Drag drag;
		if (!Enter(paths, x, y, &drag))
			return -1;
		int answer = -1;
		const Atom status = Intern("XdndStatus");
		const auto deadline = Clock::now() + settle;
		while (Clock::now() < deadline) {
			if (!XPending(fDisplay)) {
				pollfd p = {ConnectionNumber(fDisplay), POLLIN, 0};
				poll(&p, 1, 20);
				continue;
			}
			XEvent event;
			XNextEvent(fDisplay, &event);
			if (event.type == ClientMessage && event.xclient.message_type == status)
				answer = (event.xclient.data.l[1] & 1) ? 1 : 0;
			else if (event.type == SelectionRequest)
				Serve(event.xselectionrequest, drag.list);
		}
		Send(drag.target, "XdndLeave", {long(fSource), 0, 0, 0, 0});
		return answer;
	}

private:
	// A drag under way: the window it is over, the list it offers as the
	// selection serves it, and the server time it was begun at.
	struct Drag {
		Window target = 0;
		std::string list;
		Time time = 0;
	};

	// Begins a drag of the files as a file manager does: owns the
	// XdndSelection, then XdndEnter offering text/uri-list and XdndPosition
	// at the screen point; false when no XdndAware window is there.
	bool Enter(const std::vector<std::string>& paths, int x, int y, Drag* drag)
	{
		if (!fSource) {
			fSource = XCreateSimpleWindow(fDisplay, fRoot, 0, 0, 1, 1, 0, 0, 0);
			XSelectInput(fDisplay, fSource, PropertyChangeMask);
		}
		drag->time = ServerTime();
		XSetSelectionOwner(fDisplay, Intern("XdndSelection"), fSource, drag->time);
		long version = 0;
		drag->target = AwareWindowAt(x, y, &version);
		if (!drag->target)
			return false;
		version = std::min(version, 5L);
		for (const std::string& path : paths)
			drag->list += "file://" + Encode(path) + "\r\n";
		Send(drag->target, "XdndEnter", {long(fSource), version << 24,
			long(Intern("text/uri-list")), 0, 0});
		Send(drag->target, "XdndPosition", {long(fSource), 0, (long(x) << 16) | long(y),
			long(drag->time), long(Intern("XdndActionCopy"))});
		return true;
	}

	Window Find(Window window, const char* title)
	{
		char* name = nullptr;
		if (XFetchName(fDisplay, window, &name) && name) {
			bool match = strcmp(name, title) == 0;
			XFree(name);
			if (match)
				return window;
		}
		Window root, parent, *children = nullptr;
		unsigned int count = 0;
		Window found = 0;
		if (XQueryTree(fDisplay, window, &root, &parent, &children, &count)) {
			for (unsigned int i = 0; i < count && !found; i++)
				found = Find(children[i], title);
			if (children)
				XFree(children);
		}
		return found;
	}

	Window AwareWindowAt(int x, int y, long* version)
	{
		Atom aware = Intern("XdndAware");
		Window window = fRoot;
		for (int depth = 0; depth < 16; depth++) {
			int wx, wy;
			Window child = 0;
			if (!XTranslateCoordinates(fDisplay, fRoot, window, x, y, &wx, &wy, &child)
				|| !child)
				return 0;
			window = child;
			Atom type;
			int format;
			unsigned long count, after;
			unsigned char* data = nullptr;
			if (XGetWindowProperty(fDisplay, window, aware, 0, 1, False, AnyPropertyType, &type,
					&format, &count, &after, &data) == Success && data && count == 1) {
				*version = long(*reinterpret_cast<unsigned long*>(data));
				XFree(data);
				return window;
			}
			if (data)
				XFree(data);
		}
		return 0;
	}

	Time ServerTime()
	{
		// A zero-length append gives a PropertyNotify with the server's time.
		Atom stamp = Intern("CADRELLE_TEST_TIME");
		XChangeProperty(fDisplay, fSource, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
		XEvent event;
		XWindowEvent(fDisplay, fSource, PropertyChangeMask, &event);
		return event.xproperty.time;
	}

	void Send(Window target, const char* type, std::initializer_list<long> data)
	{
		XEvent event;
		memset(&event, 0, sizeof event);
		event.xclient.type = ClientMessage;
		event.xclient.window = target;
		event.xclient.message_type = Intern(type);
		event.xclient.format = 32;
		int i = 0;
		for (long value : data)
			event.xclient.data.l[i++] = value;
		XSendEvent(fDisplay, target, False, NoEventMask, &event);
		XFlush(fDisplay);
	}

	// Waits for a client message of that type to the source window, serving
	// selection requests for the list meanwhile.
	bool WaitClientMessage(const char* type, XEvent* event, const std::string* list = nullptr,
		std::chrono::milliseconds wait = std::chrono::seconds(10))
	{
		Atom wanted = Intern(type);
		const auto deadline = Clock::now() + wait;
		while (Clock::now() < deadline) {
			if (!XPending(fDisplay)) {
				pollfd p = {ConnectionNumber(fDisplay), POLLIN, 0};
				poll(&p, 1, 100);
				continue;
			}
			XNextEvent(fDisplay, event);
			if (event->type == ClientMessage && event->xclient.message_type == wanted)
				return true;
			if (event->type == SelectionRequest && list)
				Serve(event->xselectionrequest, *list);
		}
		return false;
	}

	void Serve(const XSelectionRequestEvent& request, const std::string& list)
	{
		XEvent reply;
		memset(&reply, 0, sizeof reply);
		reply.xselection.type = SelectionNotify;
		reply.xselection.requestor = request.requestor;
		reply.xselection.selection = request.selection;
		reply.xselection.target = request.target;
		reply.xselection.time = request.time;
		reply.xselection.property = None;
		if (request.target == Intern("text/uri-list") && request.property != None) {
			XChangeProperty(fDisplay, request.requestor, request.property, request.target, 8,
				PropModeReplace, reinterpret_cast<const unsigned char*>(list.data()),
				int(list.size()));
			reply.xselection.property = request.property;
		}
		XSendEvent(fDisplay, request.requestor, False, NoEventMask, &reply);
		XFlush(fDisplay);
	}

	// A path as a file URI's path: unreserved characters and '/' kept.
	static std::string Encode(const std::string& path)
	{
		std::string out;
		for (unsigned char c : path) {
			if (isalnum(c) || strchr("/-._~", c)) {
				out += char(c);
			} else {
				char escaped[4];
				snprintf(escaped, sizeof escaped, "%%%02X", c);
				out += escaped;
			}
		}
		return out;
	}

	Display* fDisplay = nullptr;
	Window fRoot = 0;
	Window fSource = 0;
};

// The start each test of real windows makes: a private server, a client on
// it, and for a test under a window manager, openbox or icewm managing the
// screen.
class Session {
public:
	enum Manager { kNoManager, kOpenbox, kIcewm };

	explicit Session(Manager manager = kNoManager) : fManager(manager) {}

	static const char* ManagerName(Manager manager)
	{
		switch (manager) {
			case kOpenbox:
				return "openbox";
			case kIcewm:
				return "icewm";
			case kNoManager:
				break;
		}
		return "no window manager";
	}

	// Starts the server. Empty when it runs, else why the test cannot run
	// here (Xvfb or the manager not installed, Xvfb did not start): to skip.
	std::string Start()
	{
		std::string why;
		if (!fServer.Start(&why))
			return why;
		if (fManager != kNoManager) {
			fManagerProgram = find_program(ManagerName(fManager));
			if (fManagerProgram.empty())
				return std::string("no ") + ManagerName(fManager)
					+ " (scripts/test.sh installs it)";
		}
		return std::string();
	}

	// Connects the client and starts the manager, waiting until it manages
	// windows. Empty when all is up, else what failed.
	std::string Connect()
	{
		fClient = std::make_unique<Client>(fServer.Name());
		if (!fClient->IsValid())
			return "no connection to " + fServer.Name();
		if (fManager == kNoManager)
			return std::string();
		std::vector<std::string> argv = {fManagerProgram};
		if (fManager == kOpenbox)
			argv.push_back("--sm-disable");
		if (!fWindowManager.Start(argv, {DisplayVariable()}, -1, true))
			return std::string(ManagerName(fManager)) + " could not be run";
		const auto deadline = Clock::now() + std::chrono::seconds(20);
		while (!fClient->HasManager()) {
			if (Clock::now() > deadline)
				return std::string(ManagerName(fManager)) + " did not start";
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
		}
		// A manager says it runs before it handles the requests to map
		// windows, and one that came in between may be lost: openbox leaves
		// such a window unmapped for good. Ready is when it frames a window.
		if (!fClient->WaitManagerFrames(std::chrono::seconds(20)))
			return std::string(ManagerName(fManager)) + " frames no window";
		return std::string();
	}

	const std::string& Name() const { return fServer.Name(); }

	// What puts a program on the server, in a Process's environment.
	std::string DisplayVariable() const { return "DISPLAY=" + fServer.Name(); }

	Client& TestClient() { return *fClient; }

	// The server goes away, the test's client first: the server's end would
	// end the test with it.
	void StopServer()
	{
		fClient.reset();
		fServer.Stop();
	}

private:
	Manager fManager;
	std::string fManagerProgram;
	Server fServer;
	Process fWindowManager;
	std::unique_ptr<Client> fClient;
};

} // namespace xvfb
