/*
 * Keeps the registry of windows, decides which one gets input and focus, and drives one backend
 * from one thread of its own. Calls from other threads change the registry under fLock and queue
 * work; the server's thread runs that work, pumps native events and hands events to the windows'
 * clients. Input takes the opposite way: Route picks the windows concerned under fLock, and
 * Deliver calls their clients once it is released. Each window also has a lock for its native side
 * and one for its client, and neither is taken here while fLock is held. The server is made on
 * first use, never deleted, and stopped at exit.
 */
#include "DisplayServer.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "AppDefs.h"
#include "Looper.h"
#include "LooperState.h"
#include "Message.h"
#include "OS.h"
#include "ServerWindowClient.h"

const BackendOps* DisplayServer::sOps = nullptr;
std::string DisplayServer::sRequested;

namespace {

std::mutex sStartLock;
DisplayServer* sServer = nullptr;

// How long the server sleeps when nothing happens; also how often the SDL
// backend asks where the pointer is when it is outside our windows.
constexpr bigtime_t kIdlePump = 20000;

const BackendOps* backend_by_name(const std::string& name)
{
	if (name == "sdl")
		return sdl_backend_ops();
	if (name == "headless")
		return headless_backend_ops();
	return nullptr;
}

} // namespace

DisplayServer::DisplayServer() = default;

// The start lock is held until the backend has opened or failed, so other callers wait for a
// finished server. The opening thread must not come back here: it would wait for the lock while
// Start waits for it. A failed server is kept too, and later calls return it with its fInitStatus
// and do not try again.
DisplayServer* DisplayServer::Default()
{
	std::lock_guard<std::mutex> guard(sStartLock);
	if (sServer)
		return sServer;
	// The server lives as long as the process: threads of windows may still
	// talk to it while the process exits.
	sServer = new DisplayServer;

	// A backend chosen with SelectBackend wins over the environment, and the environment over the
	// search for a display. An empty variable counts as unset. Headless has to be asked for by
	// name; without a display it is not picked as a fallback.
	std::string name = sRequested;
	if (name.empty()) {
		const char* env = getenv("CADRELLE_BACKEND");
		if (env && *env)
			name = env;
	}
	if (name.empty()) {
		const char* x11 = getenv("DISPLAY");
		const char* wayland = getenv("WAYLAND_DISPLAY");
		if ((x11 && *x11) || (wayland && *wayland))
			name = "sdl";
	}
	if (name.empty()) {
		sServer->fInitStatus = B_NO_DISPLAY;
		sServer->fInitError = "no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)";
		return sServer;
	}
	// SelectBackend refuses unknown names, so one that fails here came from the environment, which
	// is why the message names the variable.
	const BackendOps* ops = backend_by_name(name);
	if (!ops) {
		sServer->fInitStatus = B_BAD_VALUE;
		sServer->fInitError = "unknown display backend \"" + name
			+ "\" in CADRELLE_BACKEND (known: sdl, headless)";
		return sServer;
	}
	sServer->Start(ops);
	atexit(&DisplayServer::Shutdown);
	return sServer;
}

status_t DisplayServer::SelectBackend(const char* name)
{
	if (!name || !backend_by_name(name))
		return B_BAD_VALUE;
	std::lock_guard<std::mutex> guard(sStartLock);
	// Once the server exists the choice is settled: asking for the backend in use succeeds, any
	// other is refused. A server that found no backend has a null fOps and refuses every name.
	if (sServer)
		return sServer->fOps && strcmp(sServer->fOps->name, name) == 0 ? B_OK : B_NOT_ALLOWED;
	sRequested = name;
	return B_OK;
}

void DisplayServer::Shutdown()
{
	// Only the pointer is fetched under the start lock. Stop waits for the server's thread, and
	// work still running there may call Default, which needs that lock.
	DisplayServer* server;
	{
		std::lock_guard<std::mutex> guard(sStartLock);
		server = sServer;
	}
	if (server)
		server->Stop();
}

const char* DisplayServer::BackendName() const
{
	return fOps ? fOps->name : "none";
}

void DisplayServer::Start(const BackendOps* ops)
{
	fOps = ops;
	std::mutex startedLock;
	std::condition_variable started;
	bool done = false;
	// The backend is opened on the server's thread: SDL wants every call,
	// its initialisation included, on one thread.
	fThread = std::thread([&, this] {
		rename_thread(find_thread(nullptr), "display_server");
		std::string why;
		status_t status = fOps->open(this, &why);
		{
			std::lock_guard<std::mutex> guard(fLock);
			fInitStatus = status;
			fInitError = status == B_OK ? std::string() : why;
			fRunning = status == B_OK;
			if (fRunning) {
				fScreen = fOps->screen_frame();
				if (fOps->desktop_scale) {
					float scale = fOps->desktop_scale();
					// A scale of nothing, or one that leaves no room for a
					// letter on any screen, is a misreading.
					if (scale >= 0.5f && scale <= 8)
						fDesktopScale = scale;
				}
			}
		}
		{
			// Notified under the lock: Start's stack, which holds both,
			// is gone as soon as it sees the flag.
			std::lock_guard<std::mutex> guard(startedLock);
			done = true;
			started.notify_all();
		}
		if (status == B_OK)
			ThreadLoop();
	});
	std::unique_lock<std::mutex> guard(startedLock);
	started.wait(guard, [&] { return done; });
	// After a failed open the thread skips ThreadLoop and ends by itself, so the join is short.
	// fRunning stays false, which makes Enqueue drop all work, while fOps stays set and
	// BackendName still gives the name.
	if (fInitStatus != B_OK) {
		fThread.join();
	}
}

void DisplayServer::Stop()
{
	{
		std::lock_guard<std::mutex> guard(fLock);
		// Makes a second Stop, or one after a failed start, do nothing.
		if (!fRunning)
			return;
		fQuit = true;
		// Woken under the lock: once the thread sees fQuit it closes the
		// backend, and a wake-up after that would touch what it freed.
		Wake();
	}
	// The process can end on the server's own thread: Xlib exits from
	// there when the display connection fails. Nothing is left to wait for.
	if (fThread.get_id() == std::this_thread::get_id()) {
		fThread.detach();
		return;
	}
	if (fThread.joinable())
		fThread.join();
}

// Each pass runs the queued work, reports activation, pumps native events and then asks for the
// pointer. Work and backend calls run with fLock released, since both may call methods that take
// it.
void DisplayServer::ThreadLoop()
{
	for (;;) {
		std::deque<std::function<void()>> work;
		{
			std::unique_lock<std::mutex> guard(fLock);
			// Without a pump the thread sleeps here; with one it sleeps in the pump instead.
			// Waking early for no reason costs just one empty pass.
			if (!fOps->pump && fQueue.empty() && !fQuit)
				fChanged.wait_for(guard, std::chrono::microseconds(kIdlePump));
			if (fQuit)
				break;
			work.swap(fQueue);
			// The swap leaves fQueue empty while its work has yet to run. fProcessing tells
			// WaitIdle of that gap, which would otherwise look like an idle server.
			fProcessing = !work.empty();
		}
		for (auto& item : work)
			item();
		ReportProgramActivation();
		bool empty;
		{
			std::lock_guard<std::mutex> guard(fLock);
			fProcessing = false;
			empty = fQueue.empty();
		}
		fChanged.notify_all();
		if (fOps->pump) {
			// Work that queued more work gets a pump that does not wait, so the next pass follows
			// at once. Work queued after this look at the queue relies on wake to cut the wait
			// short.
			fOps->pump(empty ? kIdlePump : 0);
			ReportProgramActivation();
		}
		if (fOps->query_pointer) {
			BPoint where;
			uint32 buttons;
			if (fOps->query_pointer(&where, &buttons)) {
				std::lock_guard<std::mutex> guard(fLock);
				fPointer = where;
				fButtons = buttons;
			}
		}
	}

	// Native windows go with the backend; the registry stays.
	std::vector<std::shared_ptr<NativeSide>> natives;
	{
		std::lock_guard<std::mutex> guard(fLock);
		// Work still queued is dropped below, including the removals DestroyWindow queued, so
		// records marked dead are erased here. Their native sides were collected first and are
		// still destroyed.
		for (auto it = fWindows.begin(); it != fWindows.end();) {
			natives.push_back(it->second.native);
			if (it->second.dead)
				it = fWindows.erase(it);
			else
				++it;
		}
		fQueue.clear();
		fRunning = false;
	}
	for (const auto& native : natives) {
		std::lock_guard<std::mutex> guard(native->lock);
		if (fOps->destroy_window && native->window.native)
			fOps->destroy_window(&native->window);
		// A null handle tells that the native window is gone and keeps it from being destroyed
		// twice.
		native->window.native = nullptr;
	}
	fOps->close();
	fChanged.notify_all();
}

void DisplayServer::Changed()
{
	// Called with fLock held throughout, as WaitIdle compares this count under the same lock to
	// see whether anything happened meanwhile.
	++fActivity;
	looper_activity::Touch();
}

void DisplayServer::Wake()
{
	// The thread may be sleeping on the condition or in the backend's pump, so both are woken.
	fChanged.notify_all();
	if (fOps && fOps->wake)
		fOps->wake();
}

void DisplayServer::Enqueue(std::function<void()> work)
{
	// Called with fLock held.
	if (!fRunning)
		return;
	fQueue.push_back(std::move(work));
	Changed();
	if (fOps->wake)
		fOps->wake();
	fChanged.notify_all();
}

void DisplayServer::RunOnServerThread(std::function<void()> work)
{
	std::lock_guard<std::mutex> guard(fLock);
	Enqueue(std::move(work));
}

namespace {

// What a thread waiting for the server's answer shares with the work queued
// for it; shared, so that a waiter that gave up leaves nothing dangling.
struct ClipboardCall {
	std::mutex lock;
	std::condition_variable done;
	bool finished = false;
	bool result = false;
	std::string text;
};

// Past this time GetClipboardText answers false. A late result still goes into the shared call,
// which is freed with its last holder.
constexpr auto kClipboardWait = std::chrono::seconds(2);

} // namespace

bool DisplayServer::GetClipboardText(std::string* text)
{
	auto call = std::make_shared<ClipboardCall>();
	{
		std::lock_guard<std::mutex> guard(fLock);
		if (!fRunning || !fOps || !fOps->get_clipboard_text)
			return false;
		if (std::this_thread::get_id() == fThread.get_id())
			return fOps->get_clipboard_text(text);
		// Work runs without fLock, so a slow clipboard owner holds up the server's thread but not
		// callers that only need the registry.
		Enqueue([this, call] {
			std::string got;
			bool result = fOps->get_clipboard_text(&got);
			std::lock_guard<std::mutex> lock(call->lock);
			call->result = result;
			call->text = std::move(got);
			call->finished = true;
			call->done.notify_all();
		});
	}
	std::unique_lock<std::mutex> lock(call->lock);
	// Covers the server stopping as well: its queue is then cleared, finished never becomes true,
	// and the wait ends by its time limit. *text is written on success only.
	if (!call->done.wait_for(lock, kClipboardWait, [&] { return call->finished; }))
		return false;
	if (call->result)
		*text = call->text;
	return call->result;
}

bool DisplayServer::SetClipboardText(const std::string& text)
{
	std::lock_guard<std::mutex> guard(fLock);
	if (!fRunning || !fOps || !fOps->set_clipboard_text)
		return false;
	// The text is copied into the work, and true means that it was queued, not that the desktop
	// has it already.
	Enqueue([this, text] { fOps->set_clipboard_text(text); });
	return true;
}

namespace {

// The signature's last word: after its type, the vendor's prefix and the
// vendor, as in "application/x-vnd.vendor-Name".
std::string name_of_signature(const char* signature)
{
	std::string name = signature ? signature : "";
	// The order matters: "application/x-vnd.vendor-Name" becomes "x-vnd.vendor-Name", then
	// "vendor-Name", then "Name". A separator at the very end is left alone, so that the name does
	// not become empty.
	for (char separator : {'/', '.', '-'}) {
		size_t at = name.rfind(separator);
		if (at != std::string::npos && at + 1 < name.size())
			name.erase(0, at + 1);
	}
	return name;
}

} // namespace

void DisplayServer::SetApplication(const BMessenger& application, const char* signature)
{
	std::lock_guard<std::mutex> guard(fLock);
	// Set before the comparison, so the same application can still change its signature.
	fApplicationName = name_of_signature(signature);
	if (fApplication == application)
		return;
	fApplication = application;
	// A new application has heard nothing yet.
	fReportedActive = false;
}

std::string DisplayServer::ApplicationName() const
{
	std::lock_guard<std::mutex> guard(fLock);
	return fApplicationName;
}

// Tells the application when the program as a whole gains or loses the active window. Moving the
// focus between two of its own windows leaves active true and sends nothing. It runs after the
// work and again after the pump, since either may change the focus.
void DisplayServer::ReportProgramActivation()
{
	BMessenger application;
	bool active;
	{
		std::lock_guard<std::mutex> guard(fLock);
		active = fStack.Active() != 0;
		if (active == fReportedActive)
			return;
		fReportedActive = active;
		application = fApplication;
		Changed();
	}
	BMessage message(B_SOME_APP_ACTIVATED);
	message.AddBool("active", active);
	// Sent with fLock released, so that a send that has to wait does not block the registry.
	application.SendMessage(&message);
}

// Needs fLock, and the record may be used only while it is held: the server's thread erases
// records. A dead window, destroyed but not yet erased, counts as not found.
DisplayServer::Record* DisplayServer::Find(int32 token)
{
	auto it = fWindows.find(token);
	return it == fWindows.end() || it->second.dead ? nullptr : &it->second;
}

const DisplayServer::Record* DisplayServer::Find(int32 token) const
{
	auto it = fWindows.find(token);
	return it == fWindows.end() || it->second.dead ? nullptr : &it->second;
}

// Queues a native operation, to be called with fLock held. The window's state is read when the
// work runs, not when it is queued: after two quick calls of SetFrame both operations may see the
// second frame. An operation whose window was destroyed meanwhile is dropped.
void DisplayServer::QueueNative(int32 token, std::function<void(ServerWindow*)> op)
{
	Enqueue([this, token, op = std::move(op)] {
		std::shared_ptr<NativeSide> native;
		ServerWindow state;
		{
			std::lock_guard<std::mutex> guard(fLock);
			const Record* record = Find(token);
			if (!record)
				return;
			native = record->native;
			state = record->window;
		}
		// The backend works with the window's own lock only: a blit or a
		// present keeps no other window, and no IsActive, waiting.
		std::lock_guard<std::mutex> guard(native->lock);
		ServerWindow& window = native->window;
		// Field by field, because width, height, pixels and the native handle live on the native
		// side only; copying the whole record would wipe them.
		window.token = state.token;
		window.client = state.client;
		window.title = std::move(state.title);
		window.frame = state.frame;
		window.look = state.look;
		window.feel = state.feel;
		window.flags = state.flags;
		window.visible = state.visible;
		window.owner = state.owner;
		op(&window);
	});
}

void DisplayServer::QueueDelivery(int32 token, const ServerEvent& event)
{
	Enqueue([this, token, event] { Deliver(token, event); });
}

void DisplayServer::Deliver(int32 token, ServerEvent event)
{
	std::shared_ptr<ClientSlot> slot;
	{
		std::lock_guard<std::mutex> guard(fLock);
		Record* record = Find(token);
		if (!record)
			return;
		// The shared slot outlives the record, so the client can be called after fLock is released
		// even if the window is destroyed at that moment.
		slot = record->slot;
		Changed();
	}
	event.window = token;
	if (!event.when)
		event.when = system_time();
	// Held during the whole call, so DestroyWindow cannot return while the client is still
	// handling an event.
	std::lock_guard<std::mutex> guard(slot->lock);
	if (slot->client)
		slot->client->HandleServerEvent(event);
}

// To be called with fLock held after the stack has changed, with the active window from before the
// change. Menus hear first, then the window that lost the focus, then the one that got it.
void DisplayServer::FocusChanged(int32 before)
{
	int32 now = fStack.Active();
	if (now == before)
		return;
	Changed();
	// A menu belongs to the window that was active when it opened.
	DismissMenus();
	ServerEvent event;
	event.type = kServerActivated;
	// DestroyWindow marks its window dead before coming here, so a window being destroyed gets no
	// deactivation.
	if (before && Find(before)) {
		event.active = false;
		QueueDelivery(before, event);
	}
	if (now) {
		event.active = true;
		QueueDelivery(now, event);
	}
}

void DisplayServer::RaiseNative(int32 token)
{
	if (token && fOps && fOps->raise)
		QueueNative(token, [this](ServerWindow* w) { fOps->raise(w, true); });
}

void DisplayServer::Hidden(int32 token)
{
	// A window that can no longer be seen must not keep the mouse: with the capture left on it, a
	// later release would miss the window under the pointer.
	if (fCapture == token)
		fCapture = 0;
	if (fPointerWindow == token)
		fPointerWindow = 0;
}

int32 DisplayServer::CreateWindow(ServerWindowClient* client, BRect frame, const char* title,
	window_look look, window_feel feel, uint32 flags)
{
	std::lock_guard<std::mutex> guard(fLock);
	int32 token = fNextToken++;
	Record& record = fWindows[token];
	record.slot = std::make_shared<ClientSlot>();
	record.slot->client = client;
	record.native = std::make_shared<NativeSide>();
	ServerWindow& window = record.window;
	window.token = token;
	window.client = client;
	window.title = title ? title : "";
	window.frame = frame;
	window.look = look;
	window.feel = feel;
	window.flags = flags;
	fStack.Add(token, look, feel, flags);
	Changed();
	if (fOps && fOps->create_window)
		QueueNative(token, [this](ServerWindow* w) { fOps->create_window(w); });
	return token;
}

void DisplayServer::DestroyWindow(int32 token)
{
	std::shared_ptr<ClientSlot> slot;
	{
		std::lock_guard<std::mutex> guard(fLock);
		auto it = fWindows.find(token);
		if (it == fWindows.end() || it->second.dead)
			return;
		// Marked dead first, so that Find refuses the window from here on, also for work already
		// queued. The record itself stays until the server's thread has taken its native side, as
		// native windows may be touched on that thread only.
		it->second.dead = true;
		Changed();
		slot = it->second.slot;
		int32 before = fStack.Active();
		fStack.Remove(token);
		FocusChanged(before);
		Hidden(token);
		if (fRunning) {
			Enqueue([this, token] {
				std::shared_ptr<NativeSide> native;
				{
					std::lock_guard<std::mutex> guard(fLock);
					auto found = fWindows.find(token);
					if (found == fWindows.end())
						return;
					native = found->second.native;
					fWindows.erase(found);
				}
				std::lock_guard<std::mutex> guard(native->lock);
				if (fOps->destroy_window && native->window.native)
					fOps->destroy_window(&native->window);
			});
		} else {
			fWindows.erase(it);
		}
	}
	fChanged.notify_all();
	// Waits for a delivery in progress to this client to end.
	std::lock_guard<std::mutex> guard(slot->lock);
	// A Deliver that fetched this slot earlier now finds null and does nothing, so no event
	// reaches the client after this returns.
	slot->client = nullptr;
}

void DisplayServer::SetTitle(int32 token, const char* title)
{
	std::lock_guard<std::mutex> guard(fLock);
	Record* record = Find(token);
	if (!record)
		return;
	record->window.title = title ? title : "";
	Changed();
	if (fOps && fOps->set_title)
		QueueNative(token, [this](ServerWindow* w) { fOps->set_title(w); });
}

void DisplayServer::SetFrame(int32 token, BRect frame)
{
	std::lock_guard<std::mutex> guard(fLock);
	Record* record = Find(token);
	// An unchanged frame ends here. Route stores a frame the desktop reported before telling the
	// client, so a client that sets the same frame again starts no round trip.
	if (!record || record->window.frame == frame)
		return;
	record->window.frame = frame;
	Changed();
	if (fOps && fOps->set_frame)
		QueueNative(token, [this](ServerWindow* w) { fOps->set_frame(w); });
}

void DisplayServer::SetLookFeelFlags(int32 token, window_look look, window_feel feel,
	uint32 flags)
{
	std::lock_guard<std::mutex> guard(fLock);
	Record* record = Find(token);
	if (!record)
		return;
	record->window.look = look;
	record->window.feel = feel;
	record->window.flags = flags;
	// The active window is noted before the stack changes, since new flags or a new feel can move
	// the focus. No native operation is queued here; the next one for this window carries the new
	// values along.
	int32 before = fStack.Active();
	fStack.SetLookFeelFlags(token, look, feel, flags);
	FocusChanged(before);
	Changed();
}

void DisplayServer::SetVisible(int32 token, bool visible)
{
	std::lock_guard<std::mutex> guard(fLock);
	Record* record = Find(token);
	if (!record || record->window.visible == visible)
		return;
	record->window.visible = visible;
	Changed();
	int32 before = fStack.Active();
	fStack.SetVisible(token, visible);
	// Asked after the stack has placed the window: one shown behind a modal window, say, does not
	// become active, and the backend is told to show it without the focus.
	bool activate = visible && fStack.Active() == token;
	FocusChanged(before);
	if (!visible)
		Hidden(token);
	if (fOps && fOps->set_visible)
		QueueNative(token, [this, activate](ServerWindow* w) { fOps->set_visible(w, activate); });
}

void DisplayServer::SetOwner(int32 token, int32 owner)
{
	std::lock_guard<std::mutex> guard(fLock);
	Record* record = Find(token);
	// The owner has to be a live window other than this one; setting the same owner again queues
	// nothing.
	if (!record || owner == token || !Find(owner) || record->window.owner == owner)
		return;
	record->window.owner = owner;
	Changed();
	if (fOps && fOps->set_owner)
		QueueNative(token, [this](ServerWindow* w) { fOps->set_owner(w); });
}

void DisplayServer::AnswerDragOver(int32 token, bool accept)
{
	std::lock_guard<std::mutex> guard(fLock);
	if (fOps && fOps->answer_drag)
		Enqueue([this, token, accept] { fOps->answer_drag(token, accept); });
}

void DisplayServer::Activate(int32 token, bool active)
{
	std::lock_guard<std::mutex> guard(fLock);
	if (!Find(token))
		return;
	int32 before = fStack.Active();
	if (active) {
		if (!fStack.IsVisible(token))
			return;
		fStack.Activate(token);
		int32 now = fStack.Active();
		if (fOps && fOps->raise) {
			// Say A is active and B is to be activated. If the stack picks a modal window M
			// instead, M is raised with the focus. If A stays active, B is raised without it; if B
			// becomes active, B is raised with it.
			if (now != token && now != before)   // a modal window came forward instead
				QueueNative(now, [this](ServerWindow* w) { fOps->raise(w, true); });
			else
				QueueNative(token, [this, focus = now == token](ServerWindow* w) {
					fOps->raise(w, focus);
				});
		}
	} else {
		fStack.Deactivate(token);
		int32 now = fStack.Active();
		if (now && now != before && fOps && fOps->raise)
			QueueNative(now, [this](ServerWindow* w) { fOps->raise(w, true); });
	}
	FocusChanged(before);
}

bool DisplayServer::IsActive(int32 token) const
{
	std::lock_guard<std::mutex> guard(fLock);
	return token != 0 && fStack.Active() == token;
}

bool DisplayServer::IsVisible(int32 token) const
{
	std::lock_guard<std::mutex> guard(fLock);
	const Record* record = Find(token);
	return record && record->window.visible;
}

bool DisplayServer::IsFront(int32 token) const
{
	std::lock_guard<std::mutex> guard(fLock);
	return token != 0 && fStack.Front() == token;
}

BRect DisplayServer::Frame(int32 token) const
{
	std::lock_guard<std::mutex> guard(fLock);
	const Record* record = Find(token);
	return record ? record->window.frame : BRect();
}

// Copies the dirty parts of the caller's bitmap, four bytes a pixel, into the window's own pixels
// and queues showing them. The caller may reuse its bitmap as soon as this returns.
void DisplayServer::Present(int32 token, const void* bits, int32 bytesPerRow, int32 width,
	int32 height, const std::vector<BRect>& dirty)
{
	if (!bits || width <= 0 || height <= 0 || dirty.empty())
		return;
	std::shared_ptr<NativeSide> native;
	{
		std::lock_guard<std::mutex> guard(fLock);
		Record* record = Find(token);
		if (!record)
			return;
		native = record->native;
	}
	std::vector<BRect> shown;
	{
		// The copy takes the window's own lock, not the registry's.
		std::lock_guard<std::mutex> guard(native->lock);
		ServerWindow& window = native->window;
		std::vector<BRect> rects = dirty;
		if (window.width != width || window.height != height) {
			// A new size: everything is new.
			std::vector<uint32> pixels;
			pixels.resize(size_t(width) * size_t(height), 0xffd8d8d8);
			window.pixels.swap(pixels);
			window.width = width;
			window.height = height;
			rects.assign(1, BRect(0, 0, width - 1, height - 1));
		}
		const uint8* source = static_cast<const uint8*>(bits);
		for (const BRect& rect : rects) {
			// Edges are inclusive and cut to the bitmap: for a width of 100, a rectangle from -5
			// to 9 gives left 0 and right 9, so 10 pixels or 40 bytes a row. Without the cut the
			// copy would run outside both buffers.
			int32 left = std::max(0, int32(rect.left));
			int32 top = std::max(0, int32(rect.top));
			int32 right = std::min(width - 1, int32(rect.right));
			int32 bottom = std::min(height - 1, int32(rect.bottom));
			if (left > right || top > bottom)
				continue;
			for (int32 y = top; y <= bottom; y++) {
				memcpy(&window.pixels[size_t(y) * size_t(width) + size_t(left)],
					source + size_t(y) * size_t(bytesPerRow) + size_t(left) * 4,
					size_t(right - left + 1) * 4);
			}
			shown.push_back(BRect(left, top, right, bottom));
		}
	}
	if (shown.empty())
		return;
	std::lock_guard<std::mutex> guard(fLock);
	Changed();
	if (fOps && fOps->present) {
		QueueNative(token, [this, shown = std::move(shown)](ServerWindow* w) {
			fOps->present(w, shown);
		});
	}
}

void DisplayServer::Repaint(int32 token)
{
	std::lock_guard<std::mutex> guard(fLock);
	if (!Find(token) || !fOps || !fOps->present)
		return;
	QueueNative(token, [this](ServerWindow* w) {
		// Drawn from the copy Present kept, without asking the client; before the first Present
		// there is nothing to show.
		if (!w->pixels.empty())
			fOps->present(w, {BRect(0, 0, w->width - 1, w->height - 1)});
	});
}

BRect DisplayServer::ScreenFrame() const
{
	std::lock_guard<std::mutex> guard(fLock);
	return fScreen;
}

float DisplayServer::DesktopScale() const
{
	std::lock_guard<std::mutex> guard(fLock);
	return fDesktopScale;
}

void DisplayServer::GetPointer(BPoint* where, uint32* buttons) const
{
	std::lock_guard<std::mutex> guard(fLock);
	if (where)
		*where = fPointer;
	if (buttons)
		*buttons = fButtons;
}

uint32 DisplayServer::Modifiers() const
{
	std::lock_guard<std::mutex> guard(fLock);
	return fModifiers;
}

int32 DisplayServer::ActiveWindow() const
{
	std::lock_guard<std::mutex> guard(fLock);
	return fStack.Active();
}

std::vector<int32> DisplayServer::WindowsFrontToBack() const
{
	std::lock_guard<std::mutex> guard(fLock);
	return fStack.FrontToBack();
}

bool DisplayServer::GetWindow(int32 token, ServerWindow* copy) const
{
	std::shared_ptr<NativeSide> native;
	{
		std::lock_guard<std::mutex> guard(fLock);
		const Record* record = Find(token);
		if (!record)
			return false;
		*copy = record->window;
		native = record->native;
	}
	// The registry's copy has no pixels, so they come from the native side in a second step. A
	// Present between the two locks can make them newer than the frame.
	std::lock_guard<std::mutex> guard(native->lock);
	copy->width = native->window.width;
	copy->height = native->window.height;
	copy->pixels = native->window.pixels;
	copy->native = native->window.native;
	return true;
}

// Needs fLock held. The first visible window from the front that contains the point wins; 0 means
// none.
int32 DisplayServer::WindowAt(BPoint where) const
{
	for (int32 token : fStack.FrontToBack()) {
		const Record* r = Find(token);
		if (r && r->window.visible && r->window.frame.Contains(where))
			return token;
	}
	return 0;
}

// Route passes its list and delivers the events itself; without a list they are queued.
void DisplayServer::DismissMenus(std::vector<std::pair<int32, ServerEvent>>* deliveries)
{
	ServerEvent event;
	event.type = kServerMenuDismissed;
	for (int32 token : fStack.VisibleMenus()) {
		if (deliveries)
			deliveries->emplace_back(token, event);
		else
			QueueDelivery(token, event);
	}
}

// For callers on any thread: the event takes its turn in the queue. HandleBackendEvent routes at
// once on the calling thread, which must not hold fLock.
void DisplayServer::PostBackendEvent(const ServerEvent& event)
{
	std::lock_guard<std::mutex> guard(fLock);
	Enqueue([this, event] { Route(event); });
}

void DisplayServer::HandleBackendEvent(const ServerEvent& event)
{
	Route(event);
}

void DisplayServer::Route(const ServerEvent& event)
{
	// Collected under fLock and delivered after it is released, because Deliver takes that lock
	// itself.
	std::vector<std::pair<int32, ServerEvent>> deliveries;
	int32 refused = 0;
	{
		std::lock_guard<std::mutex> guard(fLock);
		Changed();
		// The keyboard's state, as the input last told it.
		if (event.type != kServerActivated && event.type != kServerFrameChanged
			&& event.type != kServerCloseRequested && event.type != kServerMenuDismissed)
			fModifiers = event.modifiers;
		auto usable = [this](int32 token) {
			const Record* r = token ? Find(token) : nullptr;
			return r && r->window.visible;
		};
		switch (event.type) {
			case kServerPointerMoved:
			case kServerButtonDown:
			case kServerButtonUp:
			case kServerWheel:
			{
				fPointer = event.where;
				if (event.type != kServerWheel)
					fButtons = event.buttons;
				int32 target = 0;
				// While a button is held, events go to the window that was pressed, even when the
				// pointer is over another one. Next comes the window the backend named, and last a
				// search by position.
				if (fCapture && usable(fCapture))
					target = fCapture;
				else if (usable(event.window))
					target = event.window;
				else
					target = WindowAt(event.where);
				bool blocked = target && fStack.BlockedByModal(target);
				if (event.type == kServerButtonDown) {
					// A press anywhere but in an open menu closes it; the
					// press itself goes on to where it landed.
					if (!target || !fStack.IsMenu(target))
						DismissMenus(&deliveries);
					if (target) {
						// A press on a window behind a modal one brings the
						// modal one forward instead.
						int32 before = fStack.Active();
						fStack.Activate(target);
						if (blocked)
							RaiseNative(fStack.Active());
						FocusChanged(before);
						if (!blocked)
							fCapture = target;
					}
				}
				if (blocked)
					target = 0;
				// When the pointer goes from window A to B, A gets one last move marked outside,
				// ahead of B's event. Becoming blocked by a modal window counts as leaving too,
				// since target is then 0.
				if (fPointerWindow != target && fPointerWindow && Find(fPointerWindow)) {
					ServerEvent left = event;
					left.type = kServerPointerMoved;
					left.outside = true;
					deliveries.emplace_back(fPointerWindow, left);
				}
				fPointerWindow = target;
				if (target)
					deliveries.emplace_back(target, event);
				// With two buttons down, releasing one leaves event.buttons non-zero and the
				// capture in place; only the last release ends it, after the event has gone to the
				// captured window.
				if (event.type == kServerButtonUp && event.buttons == 0)
					fCapture = 0;
				break;
			}
			case kServerKeyDown:
			case kServerKeyUp:
			case kServerModifiersChanged:
				if (int32 target = fStack.KeyTarget())
					deliveries.emplace_back(target, event);
				break;
			case kServerDrop:
			{
				int32 target = usable(event.window) ? event.window : WindowAt(event.where);
				if (target && !fStack.BlockedByModal(target))
					deliveries.emplace_back(target, event);
				break;
			}
			case kServerDragOver:
				// What a window behind a modal one would not take, the
				// server refuses itself; the others decide on their thread.
				if (usable(event.window) && !fStack.BlockedByModal(event.window))
					deliveries.emplace_back(event.window, event);
				else
					refused = event.window;
				break;
			case kServerCloseRequested:
				if (Find(event.window) && !fStack.BlockedByModal(event.window))
					deliveries.emplace_back(event.window, event);
				break;
			case kServerActivated:
			{
				int32 before = fStack.Active();
				if (event.active && Find(event.window) && !fStack.NeverFocused(event.window)) {
					fStack.Activate(event.window);
					// The window manager gave the focus to a window a modal
					// one keeps input from (the user clicked it): the modal
					// one comes back over it, with the focus.
					if (fStack.BlockedByModal(event.window))
						RaiseNative(fStack.Active());
				}
				else if (!event.active && (event.window == 0 || before == event.window))
					// Window 0: another program's window took the focus.
					fStack.FocusElsewhere();
				FocusChanged(before);
				break;
			}
			case kServerMenuDismissed:
				// The server's own word to a menu, never a backend's.
				break;
			case kServerFrameChanged:
			{
				Record* r = Find(event.window);
				if (!r)
					break;
				BRect old = r->window.frame;
				BRect frame = event.frame;
				if (frame == old)
					break;
				// Stored without calling set_frame: the native window already has this frame.
				r->window.frame = frame;
				ServerEvent changed = event;
				// Dragging the left edge from 10 to 0 with the right edge at 109 sets both: the
				// corner moves, and the width goes from 99 to 109.
				changed.moved = frame.LeftTop() != old.LeftTop();
				changed.resized = frame.Width() != old.Width() || frame.Height() != old.Height();
				deliveries.emplace_back(event.window, changed);
				break;
			}
		}
	}
	for (auto& [token, e] : deliveries)
		Deliver(token, e);
	// Answered directly instead of queued, as the backend's entry belongs on the thread that
	// routes events. A drag over window 0 leaves refused at 0 and gets no answer.
	if (refused && fOps && fOps->answer_drag)
		fOps->answer_drag(refused, false);
}

// Waits until server and loopers are both quiet. Each can give the other work: an event makes a
// looper draw, and the drawing queues a present. So a round counts only if the server is drained
// before and after the loopers' wait with fActivity unchanged, and two such rounds in a row are
// needed.
status_t DisplayServer::WaitIdle(bigtime_t timeout)
{
	bigtime_t deadline = system_time() + timeout;
	auto until = [deadline] {
		return std::chrono::steady_clock::now()
			+ std::chrono::microseconds(std::max<bigtime_t>(0, deadline - system_time()));
	};
	std::unique_lock<std::mutex> guard(fLock);
	// A server that is not running counts as drained; otherwise each wait without one would last
	// until the timeout.
	auto drained = [this] { return !fRunning || (fQueue.empty() && !fProcessing); };
	int stableRounds = 0;
	while (stableRounds < 2) {
		if (!fChanged.wait_until(guard, until(), drained))
			return B_TIMED_OUT;
		uint64 before = fActivity;
		// Released for the wait, since loopers need fLock for their own calls to the server and
		// could not become idle otherwise.
		guard.unlock();
		status_t status = BLooper::WaitForIdle(std::max<bigtime_t>(0, deadline - system_time()));
		guard.lock();
		if (status != B_OK)
			return status;
		if (!fChanged.wait_until(guard, until(), drained))
			return B_TIMED_OUT;
		if (fActivity == before)
			stableRounds++;
		else
			stableRounds = 0;
	}
	return B_OK;
}
