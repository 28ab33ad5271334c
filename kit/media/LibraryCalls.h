#pragma once
// A damaged movie can leave a media library waiting for ever on its own
// threads, inside a call that no code of ours can reach or cancel. Each call
// the kit makes into the libraries is timed while it runs, and a watch on a
// thread of its own tells a program once one has not come back in time, so
// that the program gives the movie up rather than wait with it.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <SupportDefs.h>

namespace media_calls {

// When the oldest call into the media libraries still running, on any
// thread, began (system_time()); 0 when none is running.
bigtime_t OldestRunningSince();

} // namespace media_calls

// Times one call into the libraries on this thread for as long as it lives;
// what it calls in turn is part of it.
class LibraryCall {
public:
	LibraryCall();
	~LibraryCall();

	LibraryCall(const LibraryCall&) = delete;
	LibraryCall& operator=(const LibraryCall&) = delete;
};

// The call, timed.
template <typename Call>
auto timed_library_call(Call&& call)
{
	LibraryCall timing;
	return call();
}

// Looks at the libraries' calls once a second while it lives; once the same
// call has been seen running at every look for seconds looks, calls stalled,
// once, on the watch's thread. A process stopped (Ctrl-Z) and continued has
// missed its looks, and the time it was stopped does not count. stalled may
// end the process: the thread in the call cannot be got back.
class LibraryStallWatch {
public:
	LibraryStallWatch(int seconds, std::function<void()> stalled);
	~LibraryStallWatch();

	LibraryStallWatch(const LibraryStallWatch&) = delete;
	LibraryStallWatch& operator=(const LibraryStallWatch&) = delete;

private:
	void Watch();

	int fSeconds;
	std::function<void()> fStalled;
	std::mutex fLock;
	std::condition_variable fWake;
	bool fQuit = false;
	std::thread fThread;
};
