#pragma once
// Ends the test program when a test hangs, so that a deadlock shows as a
// failure with the test's name instead of a stalled run.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

class Watchdog {
public:
	explicit Watchdog(const char* what, std::chrono::seconds limit = std::chrono::seconds(20))
		: fThread([this, what, limit] {
			  std::unique_lock<std::mutex> guard(fMutex);
			  if (!fDone.wait_for(guard, limit, [this] { return fFinished; })) {
				  std::fprintf(stderr, "watchdog: '%s' still running after %lld s\n", what,
					  (long long)limit.count());
				  std::_Exit(3);
			  }
		  })
	{
	}
	~Watchdog()
	{
		{
			std::lock_guard<std::mutex> guard(fMutex);
			fFinished = true;
		}
		fDone.notify_all();
		fThread.join();
	}

private:
	std::mutex fMutex;
	std::condition_variable fDone;
	bool fFinished = false;
	std::thread fThread;
};
