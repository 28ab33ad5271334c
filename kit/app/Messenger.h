#pragma once
// A messenger addresses a handler in a looper and stays safe to use after
// the looper is gone: sending then fails with B_BAD_PORT_ID.

#include <memory>

#include "SupportDefs.h"

class BHandler;
class BLooper;
class BMessage;
struct LooperState;

class BMessenger {
public:
	BMessenger();
	// Targets the handler (in its looper), or the looper itself (its
	// preferred handler) when handler is null. B_BAD_HANDLER when the
	// handler belongs to no looper, B_MISMATCHED_VALUES when it belongs to
	// another looper than the one given.
	BMessenger(const BHandler* handler, const BLooper* looper = nullptr,
		status_t* result = nullptr);
	BMessenger(const BMessenger& other);
	BMessenger& operator=(const BMessenger& other);
	~BMessenger();

	bool IsValid() const;
	bool IsTargetLocal() const { return true; }
	// The target handler (null for the preferred handler) and its looper,
	// while the looper lives.
	BHandler* Target(BLooper** looper) const;
	// Locks the target's looper if it still lives.
	bool LockTarget() const;
	status_t LockTargetWithTimeout(bigtime_t timeout) const;

	// Queues a copy of the message and returns at once.
	status_t SendMessage(uint32 command, BHandler* replyTo = nullptr) const;
	status_t SendMessage(BMessage* message, BHandler* replyTo = nullptr) const;
	status_t SendMessage(BMessage* message, const BMessenger& replyTo) const;

	bool operator==(const BMessenger& other) const;
	bool operator!=(const BMessenger& other) const { return !(*this == other); }

private:
	friend class BLooper;
	friend class BMessage;
	BMessenger(std::shared_ptr<LooperState> state, int32 handlerToken);

	std::shared_ptr<LooperState> fState;
	int32 fHandlerToken = -1;  // -1: the preferred handler, 0: the looper
};
