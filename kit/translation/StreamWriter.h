#pragma once
// Buffers a translator's output and checks every write. The first failure
// sticks: later writes are dropped and Finish reports it, so an encoder
// library's callback can stay simple and no failure is lost.

#include <cstddef>

#include "DataIO.h"

class StreamWriter {
public:
	explicit StreamWriter(BDataIO* destination);
	~StreamWriter();

	StreamWriter(const StreamWriter&) = delete;
	StreamWriter& operator=(const StreamWriter&) = delete;

	void Write(const void* data, size_t size);
	// Sends what is buffered and asks the destination to flush; the first
	// error of the whole run, or B_OK.
	status_t Finish();
	status_t Status() const { return fStatus; }

private:
	status_t Drain();

	BDataIO* fDestination;
	uint8* fBuffer;
	size_t fUsed = 0;
	status_t fStatus = B_OK;
};
