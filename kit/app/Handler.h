#pragma once
// A handler receives messages on its looper's thread. A handler that does
// not handle a message passes it on to its next handler.

#include "SupportDefs.h"

class BLooper;
class BMessage;

class BHandler {
public:
	explicit BHandler(const char* name = nullptr);
	virtual ~BHandler();

	BHandler(const BHandler&) = delete;
	BHandler& operator=(const BHandler&) = delete;

	virtual void MessageReceived(BMessage* message);

	BLooper* Looper() const { return fLooper; }
	void SetName(const char* name);
	const char* Name() const { return fName; }
	void SetNextHandler(BHandler* handler);
	BHandler* NextHandler() const { return fNextHandler; }

	// Locks the handler's looper; false when it has none or it is gone.
	bool LockLooper();
	status_t LockLooperWithTimeout(bigtime_t timeout);
	void UnlockLooper();

	// A process-wide number that names the handler while it lives, so that
	// a message addressed to a deleted handler is dropped, not delivered.
	int32 Token() const { return fToken; }
	// The live handler with that token, or null. Only meaningful while the
	// caller holds the lock of the looper the handler belongs to.
	static BHandler* ForToken(int32 token);

private:
	friend class BLooper;
	void SetLooper(BLooper* looper);

	char* fName = nullptr;
	BLooper* fLooper = nullptr;
	BHandler* fNextHandler = nullptr;
	int32 fToken;
};
