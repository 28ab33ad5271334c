/*
 * Gives each handler a number in a process-wide registry for as long as it lives, so that a
 * message can name its target without holding a pointer. The registry's mutex guards the map and
 * the counter; the links to the looper and the next handler are plain fields outside it. Locking a
 * handler means locking its looper.
 */
#include "Handler.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "Looper.h"
#include "Message.h"

namespace {

struct Registry {
	std::mutex mutex;
	std::unordered_map<int32, BHandler*> handlers;
	int32 nextToken = 1;
};

Registry& registry()
{
	static Registry* instance = new Registry;  // outlives static handlers
	return *instance;
}

}  // namespace

BHandler::BHandler(const char* name)
{
	SetName(name);
	Registry& r = registry();
	std::lock_guard<std::mutex> guard(r.mutex);
	// Tokens count up from 1 and an erased one is not put back, so a stale token finds nothing
	// instead of a newer handler.
	fToken = r.nextToken++;
	r.handlers[fToken] = this;
}

BHandler::~BHandler()
{
	if (fLooper != nullptr && fLooper != this)
		fLooper->RemoveHandler(this);
	{
		Registry& r = registry();
		std::lock_guard<std::mutex> guard(r.mutex);
		r.handlers.erase(fToken);
	}
	std::free(fName);
}

BHandler* BHandler::ForToken(int32 token)
{
	Registry& r = registry();
	std::lock_guard<std::mutex> guard(r.mutex);
	auto found = r.handlers.find(token);
	return found == r.handlers.end() ? nullptr : found->second;
}

void BHandler::MessageReceived(BMessage* message)
{
	if (fNextHandler != nullptr)
		fNextHandler->MessageReceived(message);
}

void BHandler::SetName(const char* name)
{
	std::free(fName);
	fName = name != nullptr ? strdup(name) : nullptr;
}

void BHandler::SetNextHandler(BHandler* handler)
{
	// A handler that was its own next would make MessageReceived call itself without end.
	if (handler != this)
		fNextHandler = handler;
}

void BHandler::SetLooper(BLooper* looper)
{
	fLooper = looper;
}

bool BHandler::LockLooper()
{
	BLooper* looper = fLooper;
	if (looper == nullptr || !looper->Lock())
		return false;
	// The handler may have moved to another looper while this thread waited; the lock would then
	// guard the wrong looper, so it is given back.
	if (fLooper == looper)
		return true;
	looper->Unlock();
	return false;
}

status_t BHandler::LockLooperWithTimeout(bigtime_t timeout)
{
	BLooper* looper = fLooper;
	if (looper == nullptr)
		return B_BAD_VALUE;
	status_t status = looper->LockWithTimeout(timeout);
	if (status != B_OK)
		return status;
	if (fLooper == looper)
		return B_OK;
	looper->Unlock();
	return B_MISMATCHED_VALUES;
}

void BHandler::UnlockLooper()
{
	if (fLooper != nullptr)
		fLooper->Unlock();
}
