/*
 * Runs a message loop on a thread, with the looper's lock held while each message is handled.
 * Posting copies the message into the queue of the shared LooperState; Loop takes it out, finds
 * the target and dispatches it. Quitting only sets a flag or queues a null entry, and the loop
 * then leaves with the lock held, so that Task can delete the looper under it. The shared state
 * outlives the object, which is why code that runs past the deletion works on a local copy of the
 * pointer.
 */
#include "Looper.h"

#include <algorithm>

#include "AppDefs.h"
#include "Errors.h"
#include "LooperState.h"
#include "Message.h"
#include "Messenger.h"

BLooper::BLooper(const char* name, int32 priority)
	: BHandler(name),
	  fState(std::make_shared<LooperState>(this, name)),
	  fPriority(priority)
{
	fState->lock.Lock();
	AddHandler(this);
}

BLooper::~BLooper()
{
	for (BHandler* handler : fHandlers) {
		if (handler != this)
			handler->SetLooper(nullptr);
	}
	fHandlers.clear();
	SetLooper(nullptr);
	// From here on a messenger that shares the state finds no looper, and a post gets
	// B_BAD_PORT_ID.
	fState->Close();
}

thread_id BLooper::Run()
{
	if (fRunCalled)
		return B_ALREADY_RUNNING;
	fRunCalled = true;
	thread_id thread = spawn_thread(TaskEntry, Name() != nullptr ? Name() : "looper",
		fPriority, this);
	if (thread < 0)
		return thread;
	// Stored before the thread is resumed, since Quit compares it with the calling thread to tell
	// whether it runs on the looper's own.
	fState->thread = thread;
	fOwnsThread = true;
	resume_thread(thread);
	Unlock();
	// The local is returned because the looper may already have deleted itself once the lock was
	// released.
	return thread;
}

status_t BLooper::TaskEntry(void* data)
{
	static_cast<BLooper*>(data)->Task();
	return B_OK;
}

void BLooper::Task()
{
	// Keeps the lock alive past the deletion. Threads waiting for it get it only after the looper
	// is gone, and LockAlive then finds null.
	std::shared_ptr<LooperState> state = fState;
	Loop();
	delete this;
	state->lock.Unlock();
	// Settles the count for the message or quit request that ended the loop, which Loop leaves
	// open so that the program does not look idle before the looper is deleted.
	looper_activity::Done(1);
}

void BLooper::Loop()
{
	LooperState& state = *fState;
	// Taken from the queue in batches, to touch the queue's mutex once for
	// many messages; still handled one at a time, in order.
	std::deque<std::unique_ptr<BMessage>> batch;
	// Messages taken but not handled still count as pending. With three left in the batch, Done(3)
	// takes them off; otherwise WaitForIdle would wait for messages that no one will handle.
	auto dropBatch = [&] {
		if (!batch.empty())
			looper_activity::Done((int)batch.size());
		batch.clear();
		state.taken = 0;
	};
	looper_activity::SetCurrent(fState);
	for (;;) {
		if (batch.empty() && !state.TakeAll(&batch)) {
			state.lock.Lock();
			fQuitting = true;
			looper_activity::Add(1);  // balanced by the caller's Done
			looper_activity::SetCurrent(nullptr);
			return;
		}
		std::unique_ptr<BMessage> message = std::move(batch.front());
		batch.pop_front();
		// A modal wait reads this to take the waiting messages off the pending count. While the
		// first of a batch of three is handled, it is 2.
		state.taken = batch.size();
		state.lock.Lock();
		if (message == nullptr) {  // a request to quit
			fQuitting = true;
			dropBatch();
			looper_activity::SetCurrent(nullptr);
			return;
		}
		fCurrentMessage = message.get();
		// Resolved under the lock, as ForToken requires. A message whose target is gone is dropped
		// without a word.
		if (BHandler* target = ResolveTarget(*message))
			DispatchMessage(message.get(), target);
		fCurrentMessage = nullptr;
		message.reset();
		// Both the batch and the queue must be empty: for a batch of three this runs after the
		// third message, and not even then if another was posted meanwhile.
		if (!fQuitting && batch.empty() && state.IsEmpty())
			QueueEmptied();
		if (fQuitting) {
			dropBatch();
			looper_activity::SetCurrent(nullptr);
			return;
		}
		// Unlocked before the message is counted as done, so that a thread woken from WaitForIdle
		// does not find this lock still held for it.
		state.lock.Unlock();
		looper_activity::Done(1);
	}
}

BHandler* BLooper::ResolveTarget(const BMessage& message)
{
	if (message.fToPreferred)
		return fPreferred != nullptr ? fPreferred : this;
	if (message.fTargetToken < 0 || message.fTargetToken == Token())
		return this;
	// A handler that was deleted or moved to another looper after the
	// message was posted does not get it.
	BHandler* handler = BHandler::ForToken(message.fTargetToken);
	return handler != nullptr && handler->Looper() == this ? handler : nullptr;
}

void BLooper::Quit()
{
	// The members are read now because the looper may be deleted further down.
	std::shared_ptr<LooperState> state = fState;
	const bool running = fRunCalled;
	const bool ownsThread = fOwnsThread;
	const thread_id thread = state->thread;
	if (running && find_thread(nullptr) == thread) {
		fQuitting = true;  // the loop ends after the current message
		return;
	}

	// The lock can be nested, so a caller that locked twice needs two unlocks before another
	// thread can get it.
	const int32 held = state->lock.IsLocked() ? state->lock.CountLocks() : 0;
	if (!running)
		delete this;
	else
		state->Enqueue(nullptr);  // fails only when already closed
	// The caller's locks would keep the loop from finishing.
	for (int32 i = 0; i < held; i++)
		state->lock.Unlock();
	// A looper on an adopted thread has no thread of its own to wait for, so Quit returns with the
	// request merely queued.
	if (running && ownsThread)
		wait_for_thread(thread, nullptr);
}

// Leaves fOwnsThread false, which keeps Quit on another thread from waiting for a thread the
// looper did not start.
void BLooper::AdoptCallingThread()
{
	fRunCalled = true;
	fState->thread = find_thread(nullptr);
}

bool BLooper::QuitRequested()
{
	return true;
}

status_t BLooper::Post(BMessage* message, int32 targetToken, bool toPreferred,
	const BMessenger* replyTo)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	// The caller keeps its message. The copy's target and reply address are overwritten, so
	// nothing is left of an earlier delivery when a received message is posted on.
	auto copy = std::make_unique<BMessage>(*message);
	copy->fTargetToken = targetToken;
	copy->fToPreferred = toPreferred;
	copy->fReplyTo = replyTo != nullptr ? *replyTo : BMessenger();
	return fState->Enqueue(std::move(copy));
}

status_t BLooper::PostMessage(uint32 command)
{
	BMessage message(command);
	return Post(&message, -1, false, nullptr);
}

status_t BLooper::PostMessage(BMessage* message)
{
	return Post(message, -1, false, nullptr);
}

status_t BLooper::PostMessage(uint32 command, BHandler* handler, BHandler* replyTo)
{
	BMessage message(command);
	return PostMessage(&message, handler, replyTo);
}

status_t BLooper::PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo)
{
	if (handler != nullptr && handler->Looper() != this)
		return B_MISMATCHED_VALUES;
	BMessenger reply;
	if (replyTo != nullptr)
		reply = BMessenger(replyTo);
	// A null handler means the preferred one here, unlike PostMessage with the message alone,
	// which goes to the looper itself.
	if (handler == nullptr)
		return Post(message, -1, true, &reply);
	return Post(message, handler == this ? -1 : handler->Token(), false, &reply);
}

void BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
	// Only a request addressed to the looper itself ends it; one sent to another handler is an
	// ordinary message. In the loop, BLooper's Quit just sets the flag.
	if (message->what == B_QUIT_REQUESTED && handler == this) {
		if (QuitRequested())
			Quit();
		return;
	}
	handler->MessageReceived(message);
}

void BLooper::MessageReceived(BMessage* message)
{
	BHandler::MessageReceived(message);
}

bool BLooper::Lock()
{
	return fState->lock.Lock();
}

void BLooper::Unlock()
{
	fState->lock.Unlock();
}

status_t BLooper::LockWithTimeout(bigtime_t timeout)
{
	if (timeout == B_INFINITE_TIMEOUT)
		return Lock() ? B_OK : B_ERROR;
	return fState->lock.LockWithTimeout(timeout);
}

bool BLooper::IsLocked() const
{
	return fState->lock.IsLocked();
}

int32 BLooper::CountLocks() const
{
	return fState->lock.CountLocks();
}

thread_id BLooper::Thread() const
{
	return fState->thread;
}

BHandler* BLooper::HandlerAt(int32 index) const
{
	if (index < 0 || index >= (int32)fHandlers.size())
		return nullptr;
	return fHandlers[index];
}

int32 BLooper::IndexOf(BHandler* handler) const
{
	auto found = std::find(fHandlers.begin(), fHandlers.end(), handler);
	return found == fHandlers.end() ? -1 : int32(found - fHandlers.begin());
}

void BLooper::AddHandler(BHandler* handler)
{
	if (handler == nullptr || handler->Looper() == this)
		return;
	// Leaving the old looper first also clears a next handler that pointed to it, so that the test
	// below can make this looper the next one.
	if (handler->Looper() != nullptr)
		handler->Looper()->RemoveHandler(handler);
	handler->SetLooper(this);
	fHandlers.push_back(handler);
	if (handler != this && handler->NextHandler() == nullptr)
		handler->SetNextHandler(this);
}

bool BLooper::RemoveHandler(BHandler* handler)
{
	if (handler == nullptr || handler == this || handler->Looper() != this)
		return false;
	fHandlers.erase(std::remove(fHandlers.begin(), fHandlers.end(), handler), fHandlers.end());
	handler->SetLooper(nullptr);
	// A next handler that was set to something other than this looper is kept.
	if (handler->NextHandler() == this)
		handler->SetNextHandler(nullptr);
	// Otherwise ResolveTarget would go on handing messages to a handler that may be deleted.
	if (fPreferred == handler)
		fPreferred = nullptr;
	return true;
}

void BLooper::SetPreferredHandler(BHandler* handler)
{
	// A handler of another looper is not kept: it clears the preferred handler, and such messages
	// then go to the looper.
	fPreferred = handler != nullptr && handler->Looper() == this ? handler : nullptr;
}

status_t BLooper::WaitForIdle(bigtime_t timeout)
{
	return looper_activity::WaitIdle(timeout);
}
