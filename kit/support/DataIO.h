#pragma once
// Byte streams. Read and Write return the number of bytes moved, or a negative
// status_t; a short count is not an error by itself, so callers that need all
// bytes use ReadExactly/WriteExactly.

#include <sys/types.h>


#include "SupportDefs.h"

class BDataIO {
public:
	virtual ~BDataIO();

	virtual ssize_t Read(void* buffer, size_t size);
	virtual ssize_t Write(const void* buffer, size_t size);
	// Pushes buffered bytes to their destination; B_OK by default.
	virtual status_t Flush();

	// B_OK only when every byte moved; B_IO_ERROR (or the stream's own error)
	// otherwise, never a silent short transfer.
	status_t ReadExactly(void* buffer, size_t size);
	status_t WriteExactly(const void* buffer, size_t size);
};

class BPositionIO : public BDataIO {
public:
	ssize_t Read(void* buffer, size_t size) override;
	ssize_t Write(const void* buffer, size_t size) override;

	virtual ssize_t ReadAt(off_t position, void* buffer, size_t size) = 0;
	virtual ssize_t WriteAt(off_t position, const void* buffer, size_t size) = 0;
	// whence is SEEK_SET, SEEK_CUR or SEEK_END; returns the new position or
	// a negative status_t.
	virtual off_t Seek(off_t position, uint32 whence) = 0;
	virtual off_t Position() const = 0;
	virtual status_t SetSize(off_t size);
	virtual status_t GetSize(off_t* size) const;
};

// A stream into memory that grows as it is written.
class BMallocIO : public BPositionIO {
public:
	BMallocIO();
	~BMallocIO() override;

	ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
	off_t Seek(off_t position, uint32 whence) override;
	off_t Position() const override;
	status_t SetSize(off_t size) override;
	status_t GetSize(off_t* size) const override;

	BMallocIO(const BMallocIO&) = delete;
	BMallocIO& operator=(const BMallocIO&) = delete;

	const void* Buffer() const { return fData; }
	size_t BufferLength() const { return fLength; }

private:
	// Room for at least size bytes, the bytes beyond the length untouched:
	// a large image grows by doubling, without copying where the system can
	// move its pages, and without writing its bytes twice.
	status_t Reserve(size_t size);

	uint8* fData = nullptr;
	size_t fLength = 0;
	size_t fCapacity = 0;
	off_t fPosition = 0;
};

// A stream over memory the caller owns; it never grows.
class BMemoryIO : public BPositionIO {
public:
	BMemoryIO(void* data, size_t length);
	BMemoryIO(const void* data, size_t length);

	ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
	off_t Seek(off_t position, uint32 whence) override;
	off_t Position() const override;
	status_t GetSize(off_t* size) const override;

private:
	uint8* fData;
	size_t fLength;
	bool fReadOnly;
	off_t fPosition = 0;
};
