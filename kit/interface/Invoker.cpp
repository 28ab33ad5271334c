/*
 * Keeps a message and a target, and sends the one to the other on Invoke. A handler without a
 * looper cannot be addressed yet, so SetTarget parks it in fPendingHandler, and Messenger turns it
 * into a real messenger once it has a looper. Invoke and Target both go through Messenger.
 */
#include "Invoker.h"

#include "Handler.h"
#include "Looper.h"
#include "Message.h"

BInvoker::BInvoker() = default;

BInvoker::BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper)
	: fMessage(message)
{
	if (handler != nullptr || looper != nullptr)
		SetTarget(handler, looper);
}

BInvoker::~BInvoker()
{
	delete fMessage;
}

status_t BInvoker::SetMessage(BMessage* message)
{
	// Setting the message already held must not delete it.
	if (message != fMessage) {
		delete fMessage;
		fMessage = message;
	}
	return B_OK;
}

uint32 BInvoker::Command() const
{
	return fMessage != nullptr ? fMessage->what : 0;
}

status_t BInvoker::SetTarget(const BHandler* handler, const BLooper* looper)
{
	status_t status = B_OK;
	// A new target replaces a waiting one, even if the new one fails.
	fPendingHandler = nullptr;
	fMessenger = BMessenger(handler, looper, &status);
	// Views are given their targets while they are built, before their
	// window exists.
	if (status == B_BAD_HANDLER && looper == nullptr && handler->Looper() == nullptr) {
		fPendingHandler = handler;
		return B_OK;
	}
	return status;
}

status_t BInvoker::SetTarget(BMessenger messenger)
{
	fPendingHandler = nullptr;
	fMessenger = messenger;
	return B_OK;
}

BMessenger BInvoker::Messenger() const
{
	// Resolved on first use after the handler gains a looper, hence the mutable fields in a const
	// method.
	if (fPendingHandler != nullptr && fPendingHandler->Looper() != nullptr) {
		fMessenger = BMessenger(fPendingHandler);
		fPendingHandler = nullptr;
	}
	return fMessenger;
}

BHandler* BInvoker::Target(BLooper** looper) const
{
	// Still waiting: the handler is returned directly, with no looper.
	if (fPendingHandler != nullptr && fPendingHandler->Looper() == nullptr) {
		if (looper != nullptr)
			*looper = nullptr;
		return const_cast<BHandler*>(fPendingHandler);
	}
	return Messenger().Target(looper);
}

status_t BInvoker::Invoke(BMessage* message)
{
	if (message == nullptr)
		message = fMessage;
	if (message == nullptr)
		return B_BAD_VALUE;
	return Messenger().SendMessage(message);
}
