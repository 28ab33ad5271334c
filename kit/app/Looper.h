#pragma once
// A looper owns a thread and a message queue; it handles its messages one at
// a time, in the order they were posted, with itself locked.

#include <memory>
#include <vector>

#include "Handler.h"
#include "OS.h"
#include "SupportDefs.h"

class BMessage;
class BMessenger;
struct LooperState;

class BLooper : public BHandler {
public:
	// The new looper is locked by the thread that made it until Run.
	explicit BLooper(const char* name = nullptr, int32 priority = B_NORMAL_PRIORITY);
	~BLooper() override;

	// Starts the looper's thread and releases the constructor's lock. Gives
	// the thread's id, or B_ALREADY_RUNNING.
	virtual thread_id Run();
	// Must be called with the looper locked. From the looper's own thread
	// the loop ends once the current message is handled, and the looper
	// deletes itself; from another thread, the messages queued before are
	// handled first, and Quit returns when the looper is gone. A looper that
	// never ran is deleted at once.
	virtual void Quit();
	virtual bool QuitRequested();

	// All queue a copy and return at once. With the message alone the
	// looper itself is the target; a target handler must belong to this
	// looper (B_MISMATCHED_VALUES otherwise).
	status_t PostMessage(uint32 command);
	status_t PostMessage(BMessage* message);
	status_t PostMessage(uint32 command, BHandler* handler, BHandler* replyTo = nullptr);
	status_t PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo = nullptr);

	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	void MessageReceived(BMessage* message) override;
	// The message being dispatched, owned by the looper.
	BMessage* CurrentMessage() const { return fCurrentMessage; }

	bool Lock();
	void Unlock();
	status_t LockWithTimeout(bigtime_t timeout);
	// True when the calling thread holds the lock.
	bool IsLocked() const;
	int32 CountLocks() const;

	thread_id Thread() const;
	int32 CountHandlers() const { return (int32)fHandlers.size(); }
	BHandler* HandlerAt(int32 index) const;
	int32 IndexOf(BHandler* handler) const;
	// Handlers belong to one looper at a time; the looper does not delete
	// them. Both need the looper locked.
	void AddHandler(BHandler* handler);
	bool RemoveHandler(BHandler* handler);
	BHandler* PreferredHandler() const { return fPreferred; }
	void SetPreferredHandler(BHandler* handler);

	// Waits until every message posted to any looper has been handled and
	// no looper is dispatching. B_TIMED_OUT when that did not happen in
	// time. For tests and tools that drive the application from outside.
	static status_t WaitForIdle(bigtime_t timeout);

protected:
	// The calling thread becomes the looper's thread; Loop then runs the
	// loop on it until a quit (the application's Run). Loop returns with the
	// looper locked once.
	void AdoptCallingThread();
	void Loop();
	std::shared_ptr<LooperState> State() const { return fState; }
	// Called, locked, on the looper's thread each time it has handled every
	// queued message, before it waits for more (windows draw here).
	virtual void QueueEmptied() {}
	// The looper's own thread stopped handling messages and is ending, or
	// the loop of Loop() is about to return.
	bool IsQuitting() const { return fQuitting; }

private:
	friend class BMessenger;
	friend class BHandler;
	static status_t TaskEntry(void* data);
	void Task();
	status_t Post(BMessage* message, int32 targetToken, bool toPreferred,
		const BMessenger* replyTo);
	BHandler* ResolveTarget(const BMessage& message);

	std::shared_ptr<LooperState> fState;
	std::vector<BHandler*> fHandlers;
	BHandler* fPreferred = nullptr;
	BMessage* fCurrentMessage = nullptr;
	int32 fPriority;
	bool fQuitting = false;
	bool fRunCalled = false;
	bool fOwnsThread = false;
};
