#pragma once
// Threads that run pieces of work handed to them, oldest first, for as long
// as the pool lives. The pool does not know what the work is; whoever hands
// it over hears of its end by its own means.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <SupportDefs.h>

class EncoderPool {
public:
	// threads 0: one for each core the process may use.
	explicit EncoderPool(int threads);
	// Runs what was handed over and not yet started, then ends the threads.
	~EncoderPool();

	EncoderPool(const EncoderPool&) = delete;
	EncoderPool& operator=(const EncoderPool&) = delete;

	// At least 1: where no thread could be started, Run does the work on
	// the calling thread.
	int CountThreads() const { return fThreads.empty() ? 1 : int(fThreads.size()); }

	void Run(std::function<void()> work);

private:
	void Serve();

	std::mutex fLock;
	std::condition_variable fWaiting;
	std::deque<std::function<void()>> fQueue;
	bool fQuitting = false;
	std::vector<std::thread> fThreads;
};
