#pragma once
// What a looper shares with the messengers that address it: its queue and
// its lock outlive the looper object, so a messenger can post to, or try to
// lock, a looper that may be gone at any moment.

#include <condition_variable>
#include <deque>
#include <functional>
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
	// The looper's thread waits in a modal loop: what is queued to it is
	// not pending work until it returns. Guarded by mutex.
	bool blocked = false;
	// Messages the loop took from the queue and has not handled yet; only
	// its own thread writes it.
	size_t taken = 0;
};

namespace looper_activity {
// Counts messages that are queued or being handled anywhere, for WaitForIdle.
void Add(int count);
void Done(int count);
status_t WaitIdle(bigtime_t timeout);

// Something happened that a waiter's condition may depend on (a message
// handled, a window made or shown). Cheap while no one waits.
void Touch();
// Calls the condition each time something happened, until it holds or the
// timeout passes; B_TIMED_OUT then.
status_t WaitFor(const std::function<bool()>& condition, bigtime_t timeout);

// The calling thread's looper waits in a modal loop (an alert's Go) while
// this lives: it counts as idle, with what is queued to it, so that tests
// can wait for the rest of the program to settle. Whoever ends the wait
// calls End before waking the thread, so that the program never looks
// idle between the two. Does nothing on a thread that runs no looper.
class ModalWait {
public:
	ModalWait();
	~ModalWait() { End(); }
	ModalWait(const ModalWait&) = delete;
	ModalWait& operator=(const ModalWait&) = delete;
	void End();

private:
	std::shared_ptr<LooperState> fState;
	bool fEnded = false;
};

// The loop tells which looper runs on the calling thread.
void SetCurrent(const std::shared_ptr<LooperState>& state);
// The looper that runs on the calling thread, null on a thread that runs
// none.
BLooper* Current();
}  // namespace looper_activity
