#pragma once
// The display server: one per process, on a thread of its own, like a
// separate window server. It keeps the registry of windows (frames, looks,
// feels, visibility, stacking, which one is active), routes the backend's
// input to the right window and shows the pixels windows present. While a
// menu's window (kMenuWindowFeel) shows, the keys go to it and the active
// window stays active; a press outside the menu or a change of the active
// window dismisses it.
//
// The application hears B_SOME_APP_ACTIVATED ("active") when the focus
// comes to one of its windows from none of them, and when it leaves them
// all; a change between two of its own windows says nothing.
//
// Every method may be called from any thread. State changes take effect in
// the registry at once; the native side follows on the server's thread.

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Backend.h"
#include "Messenger.h"
#include "ServerEvent.h"
#include "ServerWindow.h"
#include "WindowStack.h"

class ServerWindowClient;

class DisplayServer {
public:
	// The process's server, started on first use with the backend that
	// SelectBackend chose, else CADRELLE_BACKEND ("sdl" or "headless"), else
	// SDL when a display is present. Never null; see InitCheck.
	static DisplayServer* Default();
	// Picks the backend by name before the server is first used.
	// B_NOT_ALLOWED once it runs with another one, B_BAD_VALUE for an
	// unknown name.
	static status_t SelectBackend(const char* name);
	// Stops the server's thread and closes the backend; later calls are
	// accepted and change only the registry.
	static void Shutdown();

	// B_OK, or why no backend could be opened (B_NO_DISPLAY without a
	// display); InitError() then says it in words.
	status_t InitCheck() const { return fInitStatus; }
	const std::string& InitError() const { return fInitError; }
	const char* BackendName() const;

	// Where B_SOME_APP_ACTIVATED goes, and the application's signature,
	// whose last part names it; windows set both as they are made.
	void SetApplication(const BMessenger& application, const char* signature);
	// What the native side calls the application: "Cadrelle" for
	// "application/x-vnd.vendor-Cadrelle". Empty before SetApplication.
	std::string ApplicationName() const;

	// Registers a window, hidden; gives its token (> 0).
	int32 CreateWindow(ServerWindowClient* client, BRect frame, const char* title,
		window_look look, window_feel feel, uint32 flags);
	// After this returns the client is never called again.
	void DestroyWindow(int32 token);
	void SetTitle(int32 token, const char* title);
	void SetFrame(int32 token, BRect frame);
	void SetLookFeelFlags(int32 token, window_look look, window_feel feel, uint32 flags);
	void SetVisible(int32 token, bool visible);
	// Makes the window a dialog of another (an alert of the window that
	// raised it): kept over it and treated as its dialog by the window
	// manager. Before the window is first shown.
	void SetOwner(int32 token, int32 owner);
	// The window's answer to kServerDragOver: whether it would take the
	// dragged files where they are, for the drag source to show.
	void AnswerDragOver(int32 token, bool accept);
	// Activate(true) raises the window and gives it the focus, unless it
	// never takes the focus. Activate(false) hands the focus back to the
	// window that had it before, if this one has it; otherwise the focus
	// stays where it is.
	void Activate(int32 token, bool active);
	bool IsActive(int32 token) const;
	bool IsVisible(int32 token) const;
	bool IsFront(int32 token) const;
	BRect Frame(int32 token) const;
	// Copies rectangles (window coordinates) of the window's 32-bit pixels,
	// width x height of them, rows bytesPerRow apart, and shows them.
	void Present(int32 token, const void* bits, int32 bytesPerRow, int32 width, int32 height,
		const std::vector<BRect>& dirty);

	BRect ScreenFrame() const;
	// The desktop's text scale as the backend tells it when it opens: 1 at
	// 96 dpi, and 1 without a backend.
	float DesktopScale() const;
	void GetPointer(BPoint* where, uint32* buttons) const;
	uint32 Modifiers() const;
	int32 ActiveWindow() const;
	std::vector<int32> WindowsFrontToBack() const;
	// A copy of the window's record (pixels included); false for an unknown token.
	bool GetWindow(int32 token, ServerWindow* copy) const;

	// Backends: an event from the native side, on the server's thread.
	void HandleBackendEvent(const ServerEvent& event);
	// Tests and backends: the same, from any thread, handled in order on
	// the server's thread.
	void PostBackendEvent(const ServerEvent& event);
	// Shows the whole window again from its last pixels (after an exposure).
	void Repaint(int32 token);
	// Runs work on the server's thread, in order with everything else.
	void RunOnServerThread(std::function<void()> work);

	// The desktop's clipboard text, through the backend, from any thread.
	// False when the backend has no clipboard, the server does not run, or
	// (for Get) the clipboard holds no text.
	bool GetClipboardText(std::string* text);
	bool SetClipboardText(const std::string& text);

	// Waits until the server's queue is empty and every looper has handled
	// everything queued to it, twice in a row with nothing new happening in
	// between. B_TIMED_OUT when that does not happen within the timeout.
	status_t WaitIdle(bigtime_t timeout);

private:
	struct ClientSlot {
		std::mutex lock;
		ServerWindowClient* client = nullptr;
	};
	// What the backend works on: the server's thread hands it with this
	// lock held, and Present copies pixels into it, never under the
	// registry's lock.
	struct NativeSide {
		std::mutex lock;
		ServerWindow window;
	};
	struct Record {
		ServerWindow window;        // the registry's: no pixels, no native handle
		std::shared_ptr<ClientSlot> slot;
		std::shared_ptr<NativeSide> native;
		bool dead = false;          // destroyed; the native side is still to go
	};

	DisplayServer();
	void Start(const BackendOps* ops);
	void Stop();
	void ThreadLoop();
	void Enqueue(std::function<void()> work);
	// With fLock held: the registry or a window changed; wakes whoever
	// waits for a condition on them.
	void Changed();
	void Wake();

	// With fLock held.
	Record* Find(int32 token);
	const Record* Find(int32 token) const;
	int32 WindowAt(BPoint where) const;
	// After a change of the stack: tells the windows that lost and gained
	// the focus, and closes the open menus.
	void FocusChanged(int32 before);
	// The native window comes to the front with the focus.
	void RaiseNative(int32 token);
	// The window left the screen: it holds the pointer no more.
	void Hidden(int32 token);
	// Tells every open menu to close: through deliveries when given (in
	// order with the input being routed), else queued.
	void DismissMenus(std::vector<std::pair<int32, ServerEvent>>* deliveries = nullptr);
	void QueueDelivery(int32 token, const ServerEvent& event);
	void QueueNative(int32 token, std::function<void(ServerWindow*)> op);

	// Tells the application when the program as a whole gained or lost
	// the focus since it last heard. On the server's thread, after each
	// round of work and native events, so that the focus passing between
	// two of the program's windows in one round says nothing.
	void ReportProgramActivation();

	void Route(const ServerEvent& event);
	void Deliver(int32 token, ServerEvent event);

	static const BackendOps* sOps;
	static std::string sRequested;

	const BackendOps* fOps = nullptr;
	status_t fInitStatus = B_NO_INIT;
	std::string fInitError;

	mutable std::mutex fLock;
	std::condition_variable fChanged;
	std::map<int32, Record> fWindows;
	WindowStack fStack;
	int32 fNextToken = 1;
	BMessenger fApplication;
	std::string fApplicationName;
	bool fReportedActive = false;       // what the application last heard
	BPoint fPointer;
	uint32 fButtons = 0;
	uint32 fModifiers = 0;
	int32 fCapture = 0;                 // the window that got the button press
	int32 fPointerWindow = 0;           // the window the pointer was last reported to
	BRect fScreen;
	float fDesktopScale = 1;

	std::deque<std::function<void()>> fQueue;
	bool fProcessing = false;
	bool fRunning = false;
	bool fQuit = false;
	uint64 fActivity = 0;
	std::thread fThread;
};
