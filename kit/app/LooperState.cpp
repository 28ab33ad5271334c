#include "LooperState.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "Errors.h"

namespace {

// Posting and handling touch the count for every message; only reaching
// zero needs the mutex, for the waiters.
struct Activity {
	std::atomic<int64> pending{0};
	std::mutex mutex;
	std::condition_variable idle;
	// For WaitFor: bumped on every Touch while someone waits.
	std::atomic<int32> waiters{0};
	std::atomic<uint64> generation{0};
	std::condition_variable touched;
};

thread_local std::weak_ptr<LooperState> tCurrent;

Activity& activity()
{
	static Activity* instance = new Activity;  // outlives every looper
	return *instance;
}

}  // namespace

namespace looper_activity {

void Add(int count)
{
	activity().pending.fetch_add(count, std::memory_order_relaxed);
}

void Done(int count)
{
	Activity& a = activity();
	if (a.pending.fetch_sub(count, std::memory_order_acq_rel) - count <= 0) {
		std::lock_guard<std::mutex> guard(a.mutex);
		a.idle.notify_all();
	}
	Touch();
}

void Touch()
{
	Activity& a = activity();
	if (a.waiters.load() == 0)
		return;
	a.generation.fetch_add(1);
	std::lock_guard<std::mutex> guard(a.mutex);
	a.touched.notify_all();
}

status_t WaitFor(const std::function<bool()>& condition, bigtime_t timeout)
{
	Activity& a = activity();
	// Counted as a waiter before the generation is read, so that no touch
	// between reading it and waiting goes unseen.
	a.waiters.fetch_add(1);
	const auto deadline = std::chrono::steady_clock::now()
		+ std::chrono::microseconds(std::max<bigtime_t>(0, timeout));
	status_t result = B_TIMED_OUT;
	for (;;) {
		uint64 seen = a.generation.load();
		if (condition()) {
			result = B_OK;
			break;
		}
		std::unique_lock<std::mutex> guard(a.mutex);
		if (!a.touched.wait_until(guard, deadline, [&] { return a.generation.load() != seen; }))
			break;
	}
	a.waiters.fetch_sub(1);
	if (result != B_OK && condition())
		result = B_OK;
	return result;
}

void SetCurrent(const std::shared_ptr<LooperState>& state)
{
	tCurrent = state;
}

BLooper* Current()
{
	std::shared_ptr<LooperState> state = tCurrent.lock();
	if (!state)
		return nullptr;
	std::lock_guard<std::mutex> guard(state->mutex);
	return state->looper;
}

ModalWait::ModalWait() : fState(tCurrent.lock())
{
	if (!fState)
		return;
	std::lock_guard<std::mutex> guard(fState->mutex);
	fState->blocked = true;
	// The message being handled, what the loop took with it, and what
	// waits in the queue.
	Done(int(1 + fState->taken + fState->queue.size()));
}

void ModalWait::End()
{
	if (!fState || fEnded)
		return;
	fEnded = true;
	std::lock_guard<std::mutex> guard(fState->mutex);
	fState->blocked = false;
	Add(int(1 + fState->taken + fState->queue.size()));
}

status_t WaitIdle(bigtime_t timeout)
{
	Activity& a = activity();
	std::unique_lock<std::mutex> guard(a.mutex);
	auto isIdle = [&] { return a.pending.load(std::memory_order_acquire) <= 0; };
	if (timeout == B_INFINITE_TIMEOUT) {
		a.idle.wait(guard, isIdle);
		return B_OK;
	}
	return a.idle.wait_for(guard, std::chrono::microseconds(timeout), isIdle) ? B_OK
		: B_TIMED_OUT;
}

}  // namespace looper_activity

status_t LooperState::Enqueue(std::unique_ptr<BMessage> message, bool atFront)
{
	{
		std::lock_guard<std::mutex> guard(mutex);
		if (closed)
			return B_BAD_PORT_ID;
		// Counted before it is visible, so that no one sees the system idle
		// while a message waits; a looper in a modal wait counts it when
		// the wait ends.
		if (!blocked)
			looper_activity::Add(1);
		if (atFront)
			queue.push_front(std::move(message));
		else
			queue.push_back(std::move(message));
		// Signalled under the mutex: once it is released the looper may
		// handle a quit and free this state at once.
		arrived.notify_one();
	}
	return B_OK;
}

bool LooperState::TakeAll(std::deque<std::unique_ptr<BMessage>>* batch)
{
	std::unique_lock<std::mutex> guard(mutex);
	arrived.wait(guard, [&] { return closed || !queue.empty(); });
	if (queue.empty())
		return false;
	batch->swap(queue);
	return true;
}

bool LooperState::IsEmpty()
{
	std::lock_guard<std::mutex> guard(mutex);
	return queue.empty();
}

void LooperState::Close()
{
	std::deque<std::unique_ptr<BMessage>> dropped;
	{
		std::lock_guard<std::mutex> guard(mutex);
		closed = true;
		looper = nullptr;
		dropped.swap(queue);
		arrived.notify_all();
	}
	if (!dropped.empty() && !blocked)
		looper_activity::Done((int)dropped.size());
}

BLooper* LooperState::Looper()
{
	std::lock_guard<std::mutex> guard(mutex);
	return looper;
}

BLooper* LooperState::LockAlive(bigtime_t timeout, status_t* result)
{
	status_t status = timeout == B_INFINITE_TIMEOUT ? (lock.Lock() ? B_OK : B_ERROR)
		: lock.LockWithTimeout(timeout);
	if (status == B_OK) {
		BLooper* alive = Looper();
		if (alive != nullptr) {
			if (result != nullptr)
				*result = B_OK;
			return alive;
		}
		lock.Unlock();
		status = B_BAD_PORT_ID;
	}
	if (result != nullptr)
		*result = status;
	return nullptr;
}
