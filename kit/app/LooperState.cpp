#include "LooperState.h"

#include <atomic>

#include "Errors.h"

namespace {

// Posting and handling touch the count for every message; only reaching
// zero needs the mutex, for the waiters.
struct Activity {
	std::atomic<int64> pending{0};
	std::mutex mutex;
	std::condition_variable idle;
};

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
		// while a message waits.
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
	if (!dropped.empty())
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
