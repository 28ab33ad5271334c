#pragma once
// Runs an application object on a thread of its own, as main runs the
// program's: made there and its loop run there. The constructor returns once
// the object exists (be_app is set); Stop quits it, unless it has quit by
// itself, and waits until its Run has returned and it is gone.

#include <condition_variable>
#include <mutex>
#include <thread>

#include <Application.h>

template<class App>
class AppThread {
public:
	template<class... Args>
	explicit AppThread(Args... args)
	{
		std::mutex lock;
		std::condition_variable ready;
		bool started = false;
		fThread = std::thread([&, args...] {
			App app(args...);
			{
				// Notified under the lock: the constructor's stack, which
				// holds both, is gone as soon as it sees the flag.
				std::lock_guard<std::mutex> guard(lock);
				started = true;
				ready.notify_all();
			}
			app.Run();
		});
		std::unique_lock<std::mutex> guard(lock);
		ready.wait(guard, [&] { return started; });
	}
	~AppThread() { Stop(); }
	AppThread(const AppThread&) = delete;
	AppThread& operator=(const AppThread&) = delete;

	void Stop()
	{
		if (!fThread.joinable())
			return;
		if (be_app != nullptr && be_app->Lock())
			be_app->Quit();
		fThread.join();
	}
	// Waits for an application that quits by itself.
	void Join()
	{
		if (fThread.joinable())
			fThread.join();
	}

private:
	std::thread fThread;
};
