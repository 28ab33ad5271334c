/*
 * Addresses a looper, one of its handlers or its preferred handler through shared looper state and
 * a token instead of bare pointers. IsValid and Target ask that state for the looper, so a
 * messenger can outlive its target. The sending calls end in the last SendMessage, which stamps
 * target and reply address on a copy and queues it.
 */
#include "Messenger.h"

#include "Errors.h"
#include "Looper.h"
#include "LooperState.h"
#include "Message.h"

BMessenger::BMessenger() = default;

BMessenger::BMessenger(std::shared_ptr<LooperState> state, int32 handlerToken)
	: fState(std::move(state)), fHandlerToken(handlerToken)
{
}

BMessenger::BMessenger(const BHandler* handler, const BLooper* looper, status_t* result)
{
	status_t status = B_OK;
	if (handler != nullptr) {
		BLooper* owner = handler->Looper();
		if (owner == nullptr)
			status = B_BAD_HANDLER;
		else if (looper != nullptr && looper != owner)
			status = B_MISMATCHED_VALUES;
		else {
			// Set only after both checks pass: a refused handler leaves the messenger without a
			// state, and sending through it gives B_BAD_PORT_ID.
			fState = owner->State();
			// A looper addressed as a handler is the looper itself.
			fHandlerToken = handler == owner ? 0 : handler->Token();
		}
	} else if (looper != nullptr) {
		fState = looper->State();
		fHandlerToken = -1;
	} else {
		status = B_BAD_VALUE;
	}
	if (result != nullptr)
		*result = status;
}

BMessenger::BMessenger(const BMessenger& other) = default;
BMessenger& BMessenger::operator=(const BMessenger& other) = default;
BMessenger::~BMessenger() = default;

bool BMessenger::IsValid() const
{
	return fState != nullptr && fState->Looper() != nullptr;
}

BHandler* BMessenger::Target(BLooper** looper) const
{
	BLooper* owner = fState != nullptr ? fState->Looper() : nullptr;
	if (looper != nullptr)
		*looper = owner;
	if (owner == nullptr)
		return nullptr;
	if (fHandlerToken == 0)
		return owner;
	// The preferred handler has no pointer to give, but *looper is already filled in, which tells
	// this case from a dead looper.
	if (fHandlerToken < 0)
		return nullptr;
	return BHandler::ForToken(fHandlerToken);
}

bool BMessenger::LockTarget() const
{
	return LockTargetWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BMessenger::LockTargetWithTimeout(bigtime_t timeout) const
{
	if (fState == nullptr)
		return B_BAD_VALUE;
	status_t result;
	fState->LockAlive(timeout, &result);
	return result;
}

status_t BMessenger::SendMessage(uint32 command, BHandler* replyTo) const
{
	BMessage message(command);
	return SendMessage(&message, replyTo);
}

status_t BMessenger::SendMessage(BMessage* message, BHandler* replyTo) const
{
	BMessenger reply;
	if (replyTo != nullptr)
		reply = BMessenger(replyTo);
	return SendMessage(message, reply);
}

status_t BMessenger::SendMessage(BMessage* message, const BMessenger& replyTo) const
{
	if (message == nullptr)
		return B_BAD_VALUE;
	if (fState == nullptr)
		return B_BAD_PORT_ID;
	auto copy = std::make_unique<BMessage>(*message);
	copy->fToPreferred = fHandlerToken < 0;
	// Tokens 0 and -1 both become -1, and fToPreferred keeps them apart: 0 gives -1 and false, -1
	// gives -1 and true, 12 gives 12 and false.
	copy->fTargetToken = fHandlerToken > 0 ? fHandlerToken : -1;
	copy->fReplyTo = replyTo;
	return fState->Enqueue(std::move(copy));
}

bool BMessenger::operator==(const BMessenger& other) const
{
	return fState == other.fState && fHandlerToken == other.fHandlerToken;
}
