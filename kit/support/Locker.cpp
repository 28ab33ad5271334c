/*
 * Builds a recursive lock from a mutex, a condition variable, an owner id and a count. The mutex
 * guards only this bookkeeping and is not held while the caller has the lock. Every successful
 * lock needs its own Unlock by the same thread, and the last one wakes a waiter.
 */
#include "Locker.h"

#include <chrono>

BLocker::BLocker()
	: fName("some BLocker")
{
}

BLocker::BLocker(const char* name)
	: fName(name ? name : "some BLocker")
{
}

BLocker::~BLocker() = default;

bool BLocker::Lock()
{
	return LockWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BLocker::LockWithTimeout(bigtime_t timeout)
{
	const std::thread::id self = std::this_thread::get_id();
	std::unique_lock<std::mutex> guard(fMutex);
	// A holder never waits for itself: locking twice makes the count 2, and two unlocks release
	// it.
	if (fCount > 0 && fOwner == self) {
		fCount++;
		return B_OK;
	}
	if (fCount > 0) {
		if (timeout <= 0)
			return B_WOULD_BLOCK;
		auto isFree = [this] { return fCount == 0; };
		// INT64_MAX microseconds added to the current time would overflow inside wait_for, so the
		// endless wait has its own call.
		if (timeout == B_INFINITE_TIMEOUT) {
			fReleased.wait(guard, isFree);
		} else if (!fReleased.wait_for(guard, std::chrono::microseconds(timeout), isFree)) {
			return B_TIMED_OUT;
		}
	}
	fOwner = self;
	fCount = 1;
	return B_OK;
}

void BLocker::Unlock()
{
	std::lock_guard<std::mutex> guard(fMutex);
	// Unlocking a lock one does not hold is a caller's bug; ignoring it keeps
	// the real holder's lock intact.
	if (fCount == 0 || fOwner != std::this_thread::get_id())
		return;
	if (--fCount == 0) {
		fOwner = std::thread::id();
		fReleased.notify_one();
	}
}

bool BLocker::IsLocked() const
{
	std::lock_guard<std::mutex> guard(fMutex);
	return fCount > 0 && fOwner == std::this_thread::get_id();
}

int32 BLocker::CountLocks() const
{
	std::lock_guard<std::mutex> guard(fMutex);
	return fCount;
}
