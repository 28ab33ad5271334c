#pragma once
// The application object: a looper that runs on the thread that calls Run,
// knows the application's windows, and asks each of them before it quits.

#include <atomic>
#include <vector>

#include "Locker.h"
#include "Looper.h"
#include "Messenger.h"

class BApplication;

// The one application object, or null.
extern BApplication* be_app;
extern BMessenger be_app_messenger;

class BApplication : public BLooper {
public:
	// The signature is a MIME type of the "application" supertype. A
	// second application object, or a bad signature, fails InitCheck.
	explicit BApplication(const char* signature, status_t* error = nullptr);
	~BApplication() override;

	status_t InitCheck() const { return fInitStatus; }
	const char* Signature() const { return fSignature; }

	// Runs the loop on the calling thread, ReadyToRun first, until the
	// application quits; returns once every window is gone.
	thread_id Run() override;
	// From the application's thread the loop ends after the current
	// message; from another thread a request to quit is queued.
	void Quit() override;
	// Asks every window; the application quits only if all of them agree
	// (each agreeing window quits at once).
	bool QuitRequested() override;
	virtual void ReadyToRun();

	void DispatchMessage(BMessage* message, BHandler* handler) override;
	void MessageReceived(BMessage* message) override;

	bool IsLaunching() const { return !fReadyToRunCalled; }

	// The interface kit registers each window here when it is made and
	// removes it when it is deleted. CountWindows/WindowAt give them as
	// loopers; the interface kit's window class is what they are.
	void RegisterWindow(BLooper* window);
	void UnregisterWindow(BLooper* window);
	int32 CountWindows() const;
	BLooper* WindowAt(int32 index) const;

private:
	// Asks the windows in turn; true when all quit.
	bool QuitWindows(bool force);

	char* fSignature = nullptr;
	status_t fInitStatus;
	std::atomic<bool> fReadyToRunCalled{false};
	bool fQuitBeforeRun = false;
	mutable BLocker fWindowsLock;
	std::vector<BMessenger> fWindows;
	std::vector<BLooper*> fWindowLoopers;
};
