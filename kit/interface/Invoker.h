#pragma once
// Something that sends a message of its own to a target when the user acts
// on it: a control, a menu item. The invoker owns its message and sends a
// copy of it each time.

#include "Messenger.h"
#include "SupportDefs.h"

class BHandler;
class BLooper;
class BMessage;

class BInvoker {
public:
	BInvoker();
	// Takes ownership of message (may be null).
	BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper = nullptr);
	virtual ~BInvoker();

	BInvoker(const BInvoker&) = delete;
	BInvoker& operator=(const BInvoker&) = delete;

	// Replaces (and deletes) the message; null leaves the invoker silent.
	virtual status_t SetMessage(BMessage* message);
	BMessage* Message() const { return fMessage; }
	uint32 Command() const;

	// The target: a handler (in its looper), or a looper's preferred handler
	// when handler is null. A handler that is in no looper yet (a view not
	// yet in a window) is taken, and addressed once it is in one; it must
	// outlive the invoker until then.
	virtual status_t SetTarget(const BHandler* handler, const BLooper* looper = nullptr);
	virtual status_t SetTarget(BMessenger messenger);
	bool IsTargetLocal() const { return true; }
	BHandler* Target(BLooper** looper = nullptr) const;
	BMessenger Messenger() const;

	// Sends a copy of message, or of the invoker's own message when null.
	// B_BAD_VALUE when there is nothing to send.
	virtual status_t Invoke(BMessage* message = nullptr);

private:
	BMessage* fMessage = nullptr;
	mutable BMessenger fMessenger;
	// Set while the target handler has no looper.
	mutable const BHandler* fPendingHandler = nullptr;
};
