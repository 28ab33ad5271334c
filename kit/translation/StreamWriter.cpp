/*
 * Collects small writes in a 256 KiB buffer and passes them on in order, with fStatus holding the
 * first failure. Finish must be called at the end, because the destructor frees the buffer without
 * sending what is left.
 */
#include "StreamWriter.h"

#include <cstring>
#include <new>

namespace {

constexpr size_t kBufferSize = 256 * 1024;

} // namespace

StreamWriter::StreamWriter(BDataIO* destination)
	: fDestination(destination),
	  fBuffer(new (std::nothrow) uint8[kBufferSize])
{
	if (!fDestination)
		fStatus = B_BAD_VALUE;
	else if (!fBuffer)
		fStatus = B_NO_MEMORY;
}

StreamWriter::~StreamWriter()
{
	delete[] fBuffer;
}

status_t StreamWriter::Drain()
{
	if (fStatus == B_OK && fUsed > 0)
		fStatus = fDestination->WriteExactly(fBuffer, fUsed);
	// The buffer is emptied even on failure, so fUsed stays within bounds.
	fUsed = 0;
	return fStatus;
}

void StreamWriter::Write(const void* data, size_t size)
{
	if (fStatus != B_OK)
		return;
	const uint8* in = static_cast<const uint8*>(data);
	if (size >= kBufferSize) {
		// Large blocks go straight through, after what is already waiting.
		if (Drain() == B_OK)
			fStatus = fDestination->WriteExactly(in, size);
		return;
	}
	// Draining first keeps fUsed + size within the buffer; an exact fit is allowed.
	if (fUsed + size > kBufferSize && Drain() != B_OK)
		return;
	memcpy(fBuffer + fUsed, in, size);
	fUsed += size;
}

status_t StreamWriter::Finish()
{
	if (Drain() == B_OK)
		fStatus = fDestination->Flush();
	return fStatus;
}
