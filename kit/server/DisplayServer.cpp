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

DisplayServer* DisplayServer::Default()
{
	std::lock_guard<std::mutex> guard(sStartLock);
	if (sServer)
		return sServer;
	// The server lives as long as the process: threads of windows may still
	// talk to it while the process exits.
	sServer = new DisplayServer;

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
	if (sServer)
		return sServer->fOps && strcmp(sServer->fOps->name, name) == 0 ? B_OK : B_NOT_ALLOWED;
	sRequested = name;
	return B_OK;
}

void DisplayServer::Shutdown()
{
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
			if (fRunning)
				fScreen = fOps->screen_frame();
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
	if (fInitStatus != B_OK) {
		fThread.join();
	}
}

void DisplayServer::Stop()
{
	{
		std::lock_guard<std::mutex> guard(fLock);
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

void DisplayServer::ThreadLoop()
{
	for (;;) {
		std::deque<std::function<void()>> work;
		{
			std::unique_lock<std::mutex> guard(fLock);
			if (!fOps->pump && fQueue.empty() && !fQuit)
				fChanged.wait_for(guard, std::chrono::microseconds(kIdlePump));
			if (fQuit)
				break;
			work.swap(fQueue);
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
	{
		std::lock_guard<std::mutex> guard(fLock);
		for (auto it = fWindows.begin(); it != fWindows.end();) {
			if (fOps->destroy_window && it->second.window.native)
				fOps->destroy_window(&it->second.window);
			it->second.window.native = nullptr;
			if (it->second.dead)
				it = fWindows.erase(it);
			else
				++it;
		}
		fQueue.clear();
		fRunning = false;
	}
	fOps->close();
	fChanged.notify_all();
}

void DisplayServer::Changed()
{
	++fActivity;
	looper_activity::Touch();
}

void DisplayServer::Wake()
{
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
	Enqueue([this, text] { fOps->set_clipboard_text(text); });
	return true;
}

void DisplayServer::SetApplication(const BMessenger& application)
{
	std::lock_guard<std::mutex> guard(fLock);
	if (fApplication == application)
		return;
	fApplication = application;
	// A new application has heard nothing yet.
	fReportedActive = false;
}

void DisplayServer::ReportProgramActivation()
{
	BMessenger application;
	bool active;
	{
		std::lock_guard<std::mutex> guard(fLock);
		active = fActive != 0;
		if (active == fReportedActive)
			return;
		fReportedActive = active;
		application = fApplication;
		Changed();
	}
	BMessage message(B_SOME_APP_ACTIVATED);
	message.AddBool("active", active);
	application.SendMessage(&message);
}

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

void DisplayServer::QueueNative(int32 token, std::function<void(ServerWindow*)> op)
{
	Enqueue([this, token, op = std::move(op)] {
		std::lock_guard<std::mutex> guard(fLock);
		auto it = fWindows.find(token);
		if (it != fWindows.end() && !it->second.dead)
			op(&it->second.window);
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
		slot = record->slot;
		Changed();
	}
	event.window = token;
	if (!event.when)
		event.when = system_time();
	std::lock_guard<std::mutex> guard(slot->lock);
	if (slot->client)
		slot->client->HandleServerEvent(event);
}

int32 DisplayServer::CreateWindow(ServerWindowClient* client, BRect frame, const char* title,
	window_look look, window_feel feel, uint32 flags)
{
	std::lock_guard<std::mutex> guard(fLock);
	int32 token = fNextToken++;
	Record& record = fWindows[token];
	record.slot = std::make_shared<ClientSlot>();
	record.slot->client = client;
	ServerWindow& window = record.window;
	window.token = token;
	window.client = client;
	window.title = title ? title : "";
	window.frame = frame;
	window.look = look;
	window.feel = feel;
	window.flags = flags;
	Changed();
	fStack.insert(fStack.begin(), token);
	Restack(token, false);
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
		it->second.dead = true;
		Changed();
		slot = it->second.slot;
		std::erase(fStack, token);
		if (fActive == token) {
			fActive = 0;
			int32 next = 0;
			for (auto i = fStack.rbegin(); i != fStack.rend(); ++i) {
				const Record* r = Find(*i);
				if (r && r->window.visible && !r->window.NeverFocused()) {
					next = *i;
					break;
				}
			}
			SetActiveLocked(fPreviousActive && Find(fPreviousActive)
				&& Find(fPreviousActive)->window.visible ? fPreviousActive : next);
		}
		if (fPreviousActive == token)
			fPreviousActive = 0;
		if (fCapture == token)
			fCapture = 0;
		if (fPointerWindow == token)
			fPointerWindow = 0;
		if (fRunning) {
			Enqueue([this, token] {
				std::lock_guard<std::mutex> guard(fLock);
				auto found = fWindows.find(token);
				if (found == fWindows.end())
					return;
				if (fOps->destroy_window && found->second.window.native)
					fOps->destroy_window(&found->second.window);
				fWindows.erase(found);
			});
		} else {
			fWindows.erase(it);
		}
	}
	fChanged.notify_all();
	// Waits for a delivery in progress to this client to end.
	std::lock_guard<std::mutex> guard(slot->lock);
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
	Restack(token, false);
}

void DisplayServer::SetVisible(int32 token, bool visible)
{
	std::lock_guard<std::mutex> guard(fLock);
	Record* record = Find(token);
	if (!record || record->window.visible == visible)
		return;
	ServerWindow& window = record->window;
	window.visible = visible;
	Changed();
	bool activate = false;
	if (visible) {
		Restack(token, (window.flags & B_AVOID_FRONT) == 0);
		activate = !window.NeverFocused() && !BlockedByModal(token);
		if (activate)
			SetActiveLocked(token);
	} else {
		if (fActive == token) {
			int32 next = 0;
			if (fPreviousActive && Find(fPreviousActive) && Find(fPreviousActive)->window.visible)
				next = fPreviousActive;
			for (auto i = fStack.rbegin(); !next && i != fStack.rend(); ++i) {
				const Record* r = Find(*i);
				if (*i != token && r && r->window.visible && !r->window.NeverFocused())
					next = *i;
			}
			SetActiveLocked(next);
		}
		if (fCapture == token)
			fCapture = 0;
		if (fPointerWindow == token)
			fPointerWindow = 0;
	}
	if (fOps && fOps->set_visible)
		QueueNative(token, [this, activate](ServerWindow* w) { fOps->set_visible(w, activate); });
}

void DisplayServer::Activate(int32 token, bool active)
{
	std::lock_guard<std::mutex> guard(fLock);
	Record* record = Find(token);
	if (!record)
		return;
	if (active) {
		if (!record->window.visible)
			return;
		bool focus = !record->window.NeverFocused() && !BlockedByModal(token);
		if ((record->window.flags & B_AVOID_FRONT) == 0)
			Restack(token, true);
		if (focus)
			SetActiveLocked(token);
		if (fOps && fOps->raise)
			QueueNative(token, [this, focus](ServerWindow* w) { fOps->raise(w, focus); });
	} else if (fActive == token) {
		int32 next = fPreviousActive;
		const Record* r = next ? Find(next) : nullptr;
		if (!r || !r->window.visible)
			next = 0;
		SetActiveLocked(next);
		if (next && fOps && fOps->raise)
			QueueNative(next, [this](ServerWindow* w) { fOps->raise(w, true); });
	}
}

bool DisplayServer::IsActive(int32 token) const
{
	std::lock_guard<std::mutex> guard(fLock);
	return token != 0 && fActive == token;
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
	for (auto i = fStack.rbegin(); i != fStack.rend(); ++i) {
		const Record* r = Find(*i);
		if (r && r->window.visible)
			return *i == token;
	}
	return false;
}

BRect DisplayServer::Frame(int32 token) const
{
	std::lock_guard<std::mutex> guard(fLock);
	const Record* record = Find(token);
	return record ? record->window.frame : BRect();
}

void DisplayServer::Present(int32 token, const void* bits, int32 bytesPerRow, int32 width,
	int32 height, BRect dirty)
{
	std::lock_guard<std::mutex> guard(fLock);
	Record* record = Find(token);
	if (!record || !bits || width <= 0 || height <= 0)
		return;
	ServerWindow& window = record->window;
	if (window.width != width || window.height != height) {
		// A new size: everything is new.
		std::vector<uint32> pixels;
		pixels.resize(size_t(width) * size_t(height), 0xffd8d8d8);
		window.pixels.swap(pixels);
		window.width = width;
		window.height = height;
		dirty = BRect(0, 0, width - 1, height - 1);
	}
	int32 left = std::max(0, int32(dirty.left));
	int32 top = std::max(0, int32(dirty.top));
	int32 right = std::min(width - 1, int32(dirty.right));
	int32 bottom = std::min(height - 1, int32(dirty.bottom));
	if (left > right || top > bottom)
		return;
	const uint8* source = static_cast<const uint8*>(bits);
	for (int32 y = top; y <= bottom; y++) {
		memcpy(&window.pixels[size_t(y) * size_t(width) + size_t(left)],
			source + size_t(y) * size_t(bytesPerRow) + size_t(left) * 4,
			size_t(right - left + 1) * 4);
	}
	Changed();
	if (fOps && fOps->present) {
		BRect rect(left, top, right, bottom);
		QueueNative(token, [this, rect](ServerWindow* w) { fOps->present(w, rect); });
	}
}

void DisplayServer::Repaint(int32 token)
{
	std::lock_guard<std::mutex> guard(fLock);
	Record* record = Find(token);
	if (!record || !fOps || !fOps->present || record->window.pixels.empty())
		return;
	BRect rect(0, 0, record->window.width - 1, record->window.height - 1);
	QueueNative(token, [this, rect](ServerWindow* w) { fOps->present(w, rect); });
}

BRect DisplayServer::ScreenFrame() const
{
	std::lock_guard<std::mutex> guard(fLock);
	return fScreen;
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
	return fActive;
}

std::vector<int32> DisplayServer::WindowsFrontToBack() const
{
	std::lock_guard<std::mutex> guard(fLock);
	return std::vector<int32>(fStack.rbegin(), fStack.rend());
}

bool DisplayServer::GetWindow(int32 token, ServerWindow* copy) const
{
	std::lock_guard<std::mutex> guard(fLock);
	const Record* record = Find(token);
	if (!record)
		return false;
	*copy = record->window;
	return true;
}

void DisplayServer::Restack(int32 token, bool toFront)
{
	const Record* record = Find(token);
	if (!record)
		return;
	int32 layer = record->window.Layer();
	std::erase(fStack, token);
	auto layerOf = [this](int32 t) {
		const Record* r = Find(t);
		return r ? r->window.Layer() : 0;
	};
	size_t at;
	if (toFront) {
		// Above every window of its layer and below the higher layers.
		at = fStack.size();
		while (at > 0 && layerOf(fStack[at - 1]) > layer)
			at--;
	} else {
		at = 0;
		while (at < fStack.size() && layerOf(fStack[at]) < layer)
			at++;
	}
	fStack.insert(fStack.begin() + ptrdiff_t(at), token);
}

int32 DisplayServer::WindowAt(BPoint where) const
{
	for (auto i = fStack.rbegin(); i != fStack.rend(); ++i) {
		const Record* r = Find(*i);
		if (r && r->window.visible && r->window.frame.Contains(where))
			return *i;
	}
	return 0;
}

bool DisplayServer::BlockedByModal(int32 token) const
{
	const Record* record = Find(token);
	if (!record || record->window.Layer() >= 2)
		return false;
	for (const auto& [other, r] : fWindows) {
		if (other != token && !r.dead && r.window.visible && is_modal_feel(r.window.feel))
			return true;
	}
	return false;
}

void DisplayServer::SetActiveLocked(int32 token)
{
	if (fActive == token)
		return;
	int32 old = fActive;
	fActive = token;
	Changed();
	if (old)
		fPreviousActive = old;
	// A menu belongs to the window that was active when it opened.
	DismissMenus();
	ServerEvent event;
	event.type = kServerActivated;
	if (old && Find(old)) {
		event.active = false;
		QueueDelivery(old, event);
	}
	if (token) {
		event.active = true;
		QueueDelivery(token, event);
	}
}

int32 DisplayServer::KeyTarget() const
{
	for (auto i = fStack.rbegin(); i != fStack.rend(); ++i) {
		const Record* r = Find(*i);
		if (r && r->window.visible && r->window.IsMenu())
			return *i;
	}
	const Record* active = fActive ? Find(fActive) : nullptr;
	if (active && active->window.visible && !BlockedByModal(fActive))
		return fActive;
	return 0;
}

void DisplayServer::DismissMenus(std::vector<std::pair<int32, ServerEvent>>* deliveries)
{
	ServerEvent event;
	event.type = kServerMenuDismissed;
	for (int32 token : fStack) {
		const Record* r = Find(token);
		if (!r || !r->window.visible || !r->window.IsMenu())
			continue;
		if (deliveries)
			deliveries->emplace_back(token, event);
		else
			QueueDelivery(token, event);
	}
}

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
	std::vector<std::pair<int32, ServerEvent>> deliveries;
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
				if (fCapture && usable(fCapture))
					target = fCapture;
				else if (usable(event.window))
					target = event.window;
				else
					target = WindowAt(event.where);
				bool blocked = target && BlockedByModal(target);
				if (event.type == kServerButtonDown) {
					// A press anywhere but in an open menu closes it; the
					// press itself goes on to where it landed.
					const Record* pressed = target ? Find(target) : nullptr;
					if (!pressed || !pressed->window.IsMenu())
						DismissMenus(&deliveries);
					if (blocked) {
						// A click on a window behind a modal one brings the
						// modal one forward instead.
						for (auto i = fStack.rbegin(); i != fStack.rend(); ++i) {
							const Record* r = Find(*i);
							if (r && r->window.visible && is_modal_feel(r->window.feel)) {
								SetActiveLocked(*i);
								break;
							}
						}
					} else if (target) {
						fCapture = target;
						const Record* r = Find(target);
						if ((r->window.flags & B_AVOID_FRONT) == 0)
							Restack(target, true);
						if (!r->window.NeverFocused())
							SetActiveLocked(target);
					}
				}
				if (blocked)
					target = 0;
				if (fPointerWindow != target && fPointerWindow && Find(fPointerWindow)) {
					ServerEvent left = event;
					left.type = kServerPointerMoved;
					left.outside = true;
					deliveries.emplace_back(fPointerWindow, left);
				}
				fPointerWindow = target;
				if (target)
					deliveries.emplace_back(target, event);
				if (event.type == kServerButtonUp && event.buttons == 0)
					fCapture = 0;
				break;
			}
			case kServerKeyDown:
			case kServerKeyUp:
			case kServerModifiersChanged:
				if (int32 target = KeyTarget())
					deliveries.emplace_back(target, event);
				break;
			case kServerDrop:
			{
				int32 target = usable(event.window) ? event.window : WindowAt(event.where);
				if (target && !BlockedByModal(target))
					deliveries.emplace_back(target, event);
				break;
			}
			case kServerCloseRequested:
				if (Find(event.window) && !BlockedByModal(event.window))
					deliveries.emplace_back(event.window, event);
				break;
			case kServerActivated:
			{
				const Record* r = Find(event.window);
				if (event.active && r && !r->window.NeverFocused()) {
					if ((r->window.flags & B_AVOID_FRONT) == 0)
						Restack(event.window, true);
					SetActiveLocked(event.window);
				} else if (!event.active && (event.window == 0 || fActive == event.window)) {
					// Window 0: another program's window took the focus.
					SetActiveLocked(0);
				}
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
				r->window.frame = frame;
				ServerEvent changed = event;
				changed.moved = frame.LeftTop() != old.LeftTop();
				changed.resized = frame.Width() != old.Width() || frame.Height() != old.Height();
				deliveries.emplace_back(event.window, changed);
				break;
			}
		}
	}
	for (auto& [token, e] : deliveries)
		Deliver(token, e);
}

status_t DisplayServer::WaitIdle(bigtime_t timeout)
{
	bigtime_t deadline = system_time() + timeout;
	auto until = [deadline] {
		return std::chrono::steady_clock::now()
			+ std::chrono::microseconds(std::max<bigtime_t>(0, deadline - system_time()));
	};
	std::unique_lock<std::mutex> guard(fLock);
	auto drained = [this] { return !fRunning || (fQueue.empty() && !fProcessing); };
	int stableRounds = 0;
	while (stableRounds < 2) {
		if (!fChanged.wait_until(guard, until(), drained))
			return B_TIMED_OUT;
		uint64 before = fActivity;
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
