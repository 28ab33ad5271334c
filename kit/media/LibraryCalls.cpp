#include "LibraryCalls.h"

#include <atomic>
#include <chrono>
#include <utility>

#include <OS.h>

namespace {

// Threads that may be inside a call at once; one beyond them goes untimed.
constexpr int kSlots = 256;

// When each slot's call began; 0 while its thread is in none.
std::atomic<bigtime_t> sStarted[kSlots];
std::atomic<bool> sTaken[kSlots];

// The slot of this thread, taken at its first call and given back when it
// ends.
struct ThreadSlot {
	int slot = -1;
	int depth = 0;

	ThreadSlot()
	{
		for (int i = 0; i < kSlots; i++) {
			bool free = false;
			if (sTaken[i].compare_exchange_strong(free, true)) {
				slot = i;
				break;
			}
		}
	}
	~ThreadSlot()
	{
		if (slot < 0)
			return;
		sStarted[slot].store(0);
		sTaken[slot].store(false);
	}
};

thread_local ThreadSlot tSlot;

} // namespace

namespace media_calls {

bigtime_t OldestRunningSince()
{
	bigtime_t oldest = 0;
	for (int i = 0; i < kSlots; i++) {
		bigtime_t started = sStarted[i].load();
		if (started > 0 && (oldest == 0 || started < oldest))
			oldest = started;
	}
	return oldest;
}

} // namespace media_calls

LibraryCall::LibraryCall()
{
	ThreadSlot& slot = tSlot;
	if (slot.slot >= 0 && slot.depth++ == 0) {
		// 0 stands for no call: a clock that starts at 0 is taken as 1.
		bigtime_t now = system_time();
		sStarted[slot.slot].store(now > 0 ? now : 1);
	}
}

LibraryCall::~LibraryCall()
{
	ThreadSlot& slot = tSlot;
	if (slot.slot >= 0 && --slot.depth == 0)
		sStarted[slot.slot].store(0);
}

LibraryStallWatch::LibraryStallWatch(int seconds, std::function<void()> stalled)
	: fSeconds(seconds), fStalled(std::move(stalled)), fThread([this] { Watch(); })
{
}

LibraryStallWatch::~LibraryStallWatch()
{
	{
		std::lock_guard<std::mutex> guard(fLock);
		fQuit = true;
	}
	fWake.notify_all();
	fThread.join();
}

void LibraryStallWatch::Watch()
{
	bigtime_t seen = 0;
	int looks = 0;
	std::unique_lock<std::mutex> guard(fLock);
	while (!fWake.wait_for(guard, std::chrono::seconds(1), [this] { return fQuit; })) {
		bigtime_t since = media_calls::OldestRunningSince();
		looks = since != 0 && since == seen ? looks + 1 : 0;
		seen = since;
		if (looks >= fSeconds) {
			fStalled();
			return;
		}
	}
}
