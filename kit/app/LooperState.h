#pragma once
// What a looper shares with the messengers that address it: its queue and
// its lock outlive the looper object, so a messenger can post to, or try to
// lock, a looper that may be gone at any moment.

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "Locker.h"
#include "Message.h"
#include "OS.h"

class BLooper;

struct LooperState {
	explicit LooperState(BLooper* owner, const char* name) : lock(name), looper(owner) {}

	// Queues the message; B_BAD_PORT_ID once the looper is gone.
	status_t Enqueue(std::unique_ptr<BMessage> message, bool atFront = false);
	// Waits for messages and moves all that are queued into the empty
	// batch, in order; a null entry is a request to quit. False when the
	// looper was closed.
	bool TakeAll(std::deque<std::unique_ptr<BMessage>>* batch);
	bool IsEmpty();
	// The looper is gone: drop what is queued and refuse further posts.
	void Close();
	// Locks the looper if it still lives. The pointer it gives is valid
	// while the lock is held.
	BLooper* LockAlive(bigtime_t timeout, status_t* result);
	BLooper* Looper();

	BLocker lock;
	std::mutex mutex;
	std::condition_variable arrived;
	std::deque<std::unique_ptr<BMessage>> queue;
	BLooper* looper;  // null once the looper is deleted; guarded by mutex
	thread_id thread = -1;
	bool closed = false;
};

namespace looper_activity {
// Counts messages that are queued or being handled anywhere, for WaitForIdle.
void Add(int count);
void Done(int count);
status_t WaitIdle(bigtime_t timeout);
}  // namespace looper_activity
