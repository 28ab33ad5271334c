#include "Application.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "AppDefs.h"
#include "Errors.h"
#include "LooperState.h"
#include "Message.h"

BApplication* be_app = nullptr;
BMessenger be_app_messenger;

namespace {

bool IsApplicationSignature(const char* signature)
{
	static const char kSupertype[] = "application/";
	if (signature == nullptr || strncasecmp(signature, kSupertype, sizeof(kSupertype) - 1) != 0)
		return false;
	const char* subtype = signature + sizeof(kSupertype) - 1;
	if (*subtype == '\0' || std::strlen(signature) >= 256)
		return false;
	for (const char* c = subtype; *c != '\0'; c++) {
		if (*c <= ' ' || *c >= 127 || std::strchr("/()<>@,;:\\\"[]?=", *c) != nullptr)
			return false;
	}
	return true;
}

}  // namespace

BApplication::BApplication(const char* signature, status_t* error)
	: BLooper(signature), fWindowsLock("windows")
{
	if (signature != nullptr)
		fSignature = strdup(signature);
	if (be_app != nullptr)
		fInitStatus = B_ALREADY_RUNNING;
	else if (!IsApplicationSignature(signature))
		fInitStatus = B_BAD_VALUE;
	else
		fInitStatus = B_OK;
	if (fInitStatus == B_OK) {
		be_app = this;
		be_app_messenger = BMessenger(this);
	}
	if (error != nullptr)
		*error = fInitStatus;
}

BApplication::~BApplication()
{
	if (be_app == this) {
		be_app = nullptr;
		be_app_messenger = BMessenger();
	}
	std::free(fSignature);
}

thread_id BApplication::Run()
{
	if (fInitStatus != B_OK)
		return fInitStatus;
	if (!IsLaunching() || Thread() >= 0)
		return B_ALREADY_RUNNING;
	if (fQuitBeforeRun)
		return find_thread(nullptr);
	AdoptCallingThread();
	State()->Enqueue(std::make_unique<BMessage>(B_READY_TO_RUN), true);
	// The constructor's lock: the loop takes the lock for each message.
	Unlock();
	Loop();

	// The loop returned with the lock held. Posts to a quit application
	// fail from now on; a window that is still there is told to go, so
	// that no window thread outlives the application's Run.
	State()->Close();
	Unlock();
	looper_activity::Done(1);
	QuitWindows(true);
	return Thread();
}

void BApplication::Quit()
{
	// The application object usually lives on main's stack: it is never
	// deleted here. Before Run, Run then returns at once.
	if (Thread() < 0) {
		fQuitBeforeRun = true;
		return;
	}
	BLooper::Quit();
}

bool BApplication::QuitRequested()
{
	return QuitWindows(false);
}

void BApplication::ReadyToRun()
{
}

void BApplication::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (handler == this) {
		switch (message->what) {
			case B_READY_TO_RUN:
				if (!fReadyToRunCalled) {
					fReadyToRunCalled = true;
					ReadyToRun();
				}
				return;
			case B_QUIT_REQUESTED:
				if (QuitRequested())
					Quit();
				return;
			default:
				break;
		}
	}
	BLooper::DispatchMessage(message, handler);
}

void BApplication::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}

void BApplication::RegisterWindow(BLooper* window)
{
	if (window == nullptr)
		return;
	BAutolock<BLocker> guard(fWindowsLock);
	fWindows.push_back(BMessenger(nullptr, window));
	fWindowLoopers.push_back(window);
}

void BApplication::UnregisterWindow(BLooper* window)
{
	BAutolock<BLocker> guard(fWindowsLock);
	for (size_t i = 0; i < fWindowLoopers.size(); i++) {
		if (fWindowLoopers[i] == window) {
			fWindowLoopers.erase(fWindowLoopers.begin() + i);
			fWindows.erase(fWindows.begin() + i);
			return;
		}
	}
}

int32 BApplication::CountWindows() const
{
	BAutolock<BLocker> guard(fWindowsLock);
	return (int32)fWindowLoopers.size();
}

BLooper* BApplication::WindowAt(int32 index) const
{
	BAutolock<BLocker> guard(fWindowsLock);
	if (index < 0 || index >= (int32)fWindowLoopers.size())
		return nullptr;
	return fWindowLoopers[index];
}

bool BApplication::QuitWindows(bool force)
{
	// Works on a snapshot: a window unregisters itself while it quits, and
	// one may be deleted between the snapshot and the lock, which the
	// messenger notices.
	std::vector<BMessenger> windows;
	{
		BAutolock<BLocker> guard(fWindowsLock);
		windows = fWindows;
	}
	for (const BMessenger& messenger : windows) {
		if (!messenger.LockTarget())
			continue;
		BLooper* window = nullptr;
		messenger.Target(&window);
		if (window == nullptr)
			continue;
		if (!force && !window->QuitRequested()) {
			window->Unlock();
			return false;
		}
		window->Quit();
	}
	return true;
}
