/*
 * Supplies the fallback behaviour of byte streams and implements two streams over memory, one that
 * grows and one of fixed length. Sequential Read and Write on a positioned stream are built from
 * Position, ReadAt or WriteAt, and Seek, so a concrete stream only has to supply those. ReadAt and
 * WriteAt leave the stored position alone; only Seek changes it. Both memory streams let the
 * position go past the end, where a read returns 0 bytes.
 */
#include "DataIO.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <algorithm>
#include <new>

BDataIO::~BDataIO() = default;

ssize_t BDataIO::Read(void*, size_t)
{
	return B_NOT_SUPPORTED;
}

ssize_t BDataIO::Write(const void*, size_t)
{
	return B_NOT_SUPPORTED;
}

status_t BDataIO::Flush()
{
	return B_OK;
}

// Loops because Read may return fewer bytes than asked. A count of 0 becomes B_IO_ERROR, which
// also keeps a stream at its end from looping forever. On failure the bytes already read stay in
// buffer and their number is not reported.
status_t BDataIO::ReadExactly(void* buffer, size_t size)
{
	uint8* out = static_cast<uint8*>(buffer);
	while (size > 0) {
		ssize_t got = Read(out, size);
		if (got < 0)
			return status_t(got);
		if (got == 0)
			return B_IO_ERROR;
		out += got;
		size -= size_t(got);
	}
	return B_OK;
}

status_t BDataIO::WriteExactly(const void* buffer, size_t size)
{
	const uint8* in = static_cast<const uint8*>(buffer);
	while (size > 0) {
		ssize_t put = Write(in, size);
		if (put < 0)
			return status_t(put);
		if (put == 0)
			return B_IO_ERROR;
		in += put;
		size -= size_t(put);
	}
	return B_OK;
}

ssize_t BPositionIO::Read(void* buffer, size_t size)
{
	off_t at = Position();
	if (at < 0)
		return ssize_t(at);
	ssize_t got = ReadAt(at, buffer, size);
	// The position advances by the bytes actually moved, so after a short read the next one
	// continues at the right place; an error or end of data leaves it unchanged.
	if (got > 0)
		Seek(at + got, SEEK_SET);
	return got;
}

ssize_t BPositionIO::Write(const void* buffer, size_t size)
{
	off_t at = Position();
	if (at < 0)
		return ssize_t(at);
	ssize_t put = WriteAt(at, buffer, size);
	if (put > 0)
		Seek(at + put, SEEK_SET);
	return put;
}

status_t BPositionIO::SetSize(off_t)
{
	return B_NOT_SUPPORTED;
}

status_t BPositionIO::GetSize(off_t* size) const
{
	if (!size)
		return B_BAD_VALUE;
	// Seek is not const; a stream that can tell its size overrides this.
	return B_NOT_SUPPORTED;
}

namespace {

// With end 100, SEEK_END and -30 give 70, while -101 would land at -1 and gives B_BAD_VALUE. A
// result past the end is accepted.
off_t resolve_seek(off_t base, off_t current, off_t end, off_t position, uint32 whence)
{
	switch (whence) {
		case SEEK_SET: base = 0; break;
		case SEEK_CUR: base = current; break;
		case SEEK_END: base = end; break;
		default: return B_BAD_VALUE;
	}
	// Compares by subtraction, since the sum itself could overflow a signed off_t.
	if ((position > 0 && base > std::numeric_limits<off_t>::max() - position)
		|| base + position < 0)
		return B_BAD_VALUE;
	return base + position;
}

} // namespace

BMallocIO::BMallocIO() = default;

BMallocIO::~BMallocIO()
{
	free(fData);
}

status_t BMallocIO::Reserve(size_t size)
{
	if (size <= fCapacity)
		return B_OK;
	// At least doubles, and starts at 64 KiB: a request for 70000 bytes at capacity 65536
	// allocates 131072.
	size_t capacity = std::max({size, fCapacity * 2, size_t(64 * 1024)});
	// Kept apart from fData until checked, because a failed realloc leaves the old block valid and
	// still owned here.
	void* data = realloc(fData, capacity);
	if (!data)
		return B_NO_MEMORY;
	fData = static_cast<uint8*>(data);
	fCapacity = capacity;
	return B_OK;
}

ssize_t BMallocIO::ReadAt(off_t position, void* buffer, size_t size)
{
	if (position < 0 || !buffer)
		return B_BAD_VALUE;
	if (size_t(position) >= fLength)
		return 0;
	size_t count = std::min(size, fLength - size_t(position));
	memcpy(buffer, fData + position, count);
	return ssize_t(count);
}

ssize_t BMallocIO::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (position < 0 || (!buffer && size > 0))
		return B_BAD_VALUE;
	if (size == 0)
		return 0;
	if (size > std::numeric_limits<size_t>::max() - size_t(position))
		return B_NO_MEMORY;
	size_t end = size_t(position) + size;
	// Growing comes before any change to the length, so a failed Reserve leaves the contents as
	// they were. With length 10, writing 4 bytes at 16 zeroes bytes 10 to 15 and makes the length
	// 20.
	if (end > fLength) {
		status_t status = Reserve(end);
		if (status != B_OK)
			return status;
		// A write beyond the end leaves zeros between.
		if (size_t(position) > fLength)
			memset(fData + fLength, 0, size_t(position) - fLength);
		fLength = end;
	}
	memcpy(fData + position, buffer, size);
	return ssize_t(size);
}

off_t BMallocIO::Seek(off_t position, uint32 whence)
{
	off_t at = resolve_seek(0, fPosition, off_t(fLength), position, whence);
	if (at >= 0)
		fPosition = at;
	return at;
}

off_t BMallocIO::Position() const
{
	return fPosition;
}

status_t BMallocIO::SetSize(off_t size)
{
	if (size < 0)
		return B_BAD_VALUE;
	if (size_t(size) > fLength) {
		status_t status = Reserve(size_t(size));
		if (status != B_OK)
			return status;
		// The block may still hold bytes from before an earlier shrink, which lowers fLength but
		// keeps the memory.
		memset(fData + fLength, 0, size_t(size) - fLength);
	}
	fLength = size_t(size);
	return B_OK;
}

status_t BMallocIO::GetSize(off_t* size) const
{
	if (!size)
		return B_BAD_VALUE;
	*size = off_t(fLength);
	return B_OK;
}

BMemoryIO::BMemoryIO(void* data, size_t length)
	: fData(static_cast<uint8*>(data)), fLength(length), fReadOnly(false)
{
}

// The const is cast away only to share one field; fReadOnly makes WriteAt refuse before it touches
// the data.
BMemoryIO::BMemoryIO(const void* data, size_t length)
	: fData(static_cast<uint8*>(const_cast<void*>(data))), fLength(length), fReadOnly(true)
{
}

ssize_t BMemoryIO::ReadAt(off_t position, void* buffer, size_t size)
{
	if (position < 0 || !buffer)
		return B_BAD_VALUE;
	if (size_t(position) >= fLength)
		return 0;
	size_t count = std::min(size, fLength - size_t(position));
	memcpy(buffer, fData + position, count);
	return ssize_t(count);
}

ssize_t BMemoryIO::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (fReadOnly)
		return B_NOT_ALLOWED;
	if (position < 0 || (!buffer && size > 0))
		return B_BAD_VALUE;
	// In a 10-byte buffer, 4 bytes written at 8 store 2 and return 2; the next write, at 10, gets
	// B_DEVICE_FULL, which WriteExactly passes on.
	if (size_t(position) >= fLength)
		return size == 0 ? 0 : B_DEVICE_FULL;
	size_t count = std::min(size, fLength - size_t(position));
	memcpy(fData + position, buffer, count);
	return ssize_t(count);
}

off_t BMemoryIO::Seek(off_t position, uint32 whence)
{
	off_t at = resolve_seek(0, fPosition, off_t(fLength), position, whence);
	if (at >= 0)
		fPosition = at;
	return at;
}

off_t BMemoryIO::Position() const
{
	return fPosition;
}

status_t BMemoryIO::GetSize(off_t* size) const
{
	if (!size)
		return B_BAD_VALUE;
	*size = off_t(fLength);
	return B_OK;
}
