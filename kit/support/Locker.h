#pragma once
// A recursive lock that knows its holder, so that IsLocked() answers for the
// calling thread and a wait can time out.

#include <condition_variable>
#include <mutex>
#include <thread>

#include "SupportDefs.h"

class BLocker {
public:
	BLocker();
	explicit BLocker(const char* name);
	~BLocker();

	BLocker(const BLocker&) = delete;
	BLocker& operator=(const BLocker&) = delete;

	bool Lock();
	// B_OK, or B_WOULD_BLOCK when timeout is 0 and another thread holds the
	// lock, or B_TIMED_OUT when the wait ran out.
	status_t LockWithTimeout(bigtime_t timeout);
	void Unlock();

	// True when the calling thread holds the lock.
	bool IsLocked() const;
	int32 CountLocks() const;
	const char* Name() const { return fName; }

private:
	const char* fName;
	mutable std::mutex fMutex;
	std::condition_variable fReleased;
	std::thread::id fOwner;
	int32 fCount = 0;
};

// Holds a BLocker (or any class with Lock/Unlock) for a scope.
template<class Lockable>
class BAutolock {
public:
	explicit BAutolock(Lockable* lock) : fLock(lock), fLocked(lock && lock->Lock()) {}
	explicit BAutolock(Lockable& lock) : BAutolock(&lock) {}
	~BAutolock()
	{
		if (fLocked)
			fLock->Unlock();
	}
	BAutolock(const BAutolock&) = delete;
	BAutolock& operator=(const BAutolock&) = delete;
	bool IsLocked() const { return fLocked; }

private:
	Lockable* fLock;
	bool fLocked;
};
