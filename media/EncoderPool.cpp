/*
 * Run queues work under fLock and wakes one thread; the threads loop in Serve, taking the oldest
 * item first, until the destructor sets fQuitting.
 */
#include "EncoderPool.h"

#include <OS.h>

EncoderPool::EncoderPool(int threads)
{
	if (threads <= 0) {
		system_info info;
		threads = get_system_info(&info) == B_OK ? int(info.cpu_count) : 1;
	}
	// A thread that cannot be started only means less help.
	try {
		fThreads.reserve(size_t(threads));
		for (int i = 0; i < threads; i++)
			fThreads.emplace_back([this] { Serve(); });
	} catch (...) {
	}
}

EncoderPool::~EncoderPool()
{
	{
		// Without the lock, a thread about to sleep could miss the wake-up and join would hang.
		std::lock_guard<std::mutex> lock(fLock);
		fQuitting = true;
	}
	fWaiting.notify_all();
	for (std::thread& thread : fThreads)
		thread.join();
}

void EncoderPool::Run(std::function<void()> work)
{
	if (fThreads.empty()) {
		work();
		return;
	}
	{
		std::lock_guard<std::mutex> lock(fLock);
		fQueue.push_back(std::move(work));
	}
	fWaiting.notify_one();
}

void EncoderPool::Serve()
{

	for (;;) {
		std::function<void()> work;
		{
			std::unique_lock<std::mutex> lock(fLock);
			fWaiting.wait(lock, [this] { return fQuitting || !fQueue.empty(); });
			// An empty queue here means quitting; items still queued are run first.
			if (fQueue.empty())
				return;
			work = std::move(fQueue.front());
			fQueue.pop_front();
		}
		// Run unlocked, so other threads can take work meanwhile.
		work();
	}
}
