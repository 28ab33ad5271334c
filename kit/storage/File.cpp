/*
 * Opens a file under a checked mode and reads, writes, seeks and resizes it through the descriptor
 * that BNode holds. The SetTo forms for a ref and an entry reduce to the path form, which turns
 * the mode into open flags, opens, checks what it got and hands the descriptor to BNode. fMode
 * remembers the access asked for, and the data calls test it before touching the descriptor. Reads
 * and writes all run through transfer, which hides short and interrupted system calls.
 */
#include "File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "Entry.h"
#include "Path.h"
#include "PathUtils.h"

using namespace storage_internal;

namespace {

constexpr uint32 kKnownModeBits = B_ACCESS_MODE_MASK | B_FAIL_IF_EXISTS | B_CREATE_FILE
	| B_ERASE_FILE | B_OPEN_AT_END;

// Translates the mode into flags for open, refusing unknown bits. For example, B_READ_WRITE with
// B_CREATE_FILE gives O_RDWR | O_CREAT.
status_t open_flags(uint32 mode, int* flags)
{
	if ((mode & ~kKnownModeBits) != 0)
		return B_BAD_VALUE;
	switch (mode & B_ACCESS_MODE_MASK) {
		case B_READ_ONLY:
			// Emptying a file that is only to be read is never what was meant.
			if (mode & B_ERASE_FILE)
				return B_BAD_VALUE;
			*flags = O_RDONLY;
			break;
		case B_WRITE_ONLY:
			*flags = O_WRONLY;
			break;
		case B_READ_WRITE:
			*flags = O_RDWR;
			break;
		default:
			return B_BAD_VALUE;
	}
	if (mode & B_CREATE_FILE)
		*flags |= O_CREAT;
	if (mode & B_ERASE_FILE)
		*flags |= O_TRUNC;
	if (mode & B_FAIL_IF_EXISTS)
		*flags |= O_EXCL;
	if (mode & B_OPEN_AT_END)
		*flags |= O_APPEND;
	return B_OK;
}

// Moves all size bytes unless the file ends (reading) or an error comes;
// step(done) moves some of the rest and returns the count or -1. An
// interrupted step is repeated, and a write that stops part-way (a full
// disk) is a failed write, so the caller learns of it now, not from a short
// count it may not check.
template<typename Step>
ssize_t transfer(size_t size, bool writing, Step step)
{
	// Say size is 100 and the first step moves 60. If the next returns 0, a read gives 60 and a
	// write gives B_IO_ERROR. An error after those 60 returns the error alone, and the count is
	// lost. A size of 0 returns 0 without any step.
	size_t done = 0;
	while (done < size) {
		ssize_t n = step(done);
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0)
			return errno_status();
		if (n == 0) {
			if (writing)
				return B_IO_ERROR;
			break;
		}
		done += size_t(n);
	}
	return ssize_t(done);
}

} // namespace

BFile::BFile()
	: fMode(0)
{
}

BFile::BFile(const char* path, uint32 openMode)
	: fMode(0)
{
	SetTo(path, openMode);
}

BFile::BFile(const entry_ref* ref, uint32 openMode)
	: fMode(0)
{
	SetTo(ref, openMode);
}

BFile::BFile(const BEntry* entry, uint32 openMode)
	: fMode(0)
{
	SetTo(entry, openMode);
}

BFile::~BFile() = default;

status_t BFile::SetTo(const char* path, uint32 openMode)
{
	Unset();
	if (!path || !*path)
		return _SetError(B_BAD_VALUE);
	int flags = 0;
	status_t status = open_flags(openMode, &flags);
	if (status != B_OK)
		return _SetError(status);

	// Non-blocking for the open only: a pipe without a reader must fail here,
	// not hang the caller.
	int fd;
	do {
		fd = open(path, flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
	} while (fd < 0 && errno == EINTR);
	if (fd < 0)
		return _SetError(errno_status());
	// A folder can be opened for reading, so open alone does not rule it out. Asking the
	// descriptor rather than the path makes sure the answer is about what was opened.
	struct stat st;
	if (fstat(fd, &st) != 0)
		status = errno_status();
	else if (S_ISDIR(st.st_mode))
		status = B_IS_A_DIRECTORY;
	else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
		status = errno_status();
	if (status != B_OK) {
		// The descriptor is still ours here, so it must be closed. status was taken beforehand
		// because close can change errno.
		close(fd);
		return _SetError(status);
	}
	// Set only once the open has succeeded; until then it is the 0 that Unset left.
	fMode = openMode;
	return BNode::_SetDescriptor(fd, path);
}

status_t BFile::SetTo(const entry_ref* ref, uint32 openMode)
{
	BPath path(ref);
	return SetTo(path.Path(), openMode);
}

status_t BFile::SetTo(const BEntry* entry, uint32 openMode)
{
	BPath path;
	// A null entry skips this and an unset one makes GetPath clear path; the path form then has to
	// turn the result down.
	if (entry)
		entry->GetPath(&path);
	return SetTo(path.Path(), openMode);
}

status_t BFile::Unset()
{
	fMode = 0;
	return BNode::Unset();
}

bool BFile::IsReadable() const
{
	// The access mode is one value within the mask, not separate flags, so it is compared whole.
	uint32 access = fMode & B_ACCESS_MODE_MASK;
	return InitCheck() == B_OK && (access == B_READ_ONLY || access == B_READ_WRITE);
}

bool BFile::IsWritable() const
{
	uint32 access = fMode & B_ACCESS_MODE_MASK;
	return InitCheck() == B_OK && (access == B_WRITE_ONLY || access == B_READ_WRITE);
}

ssize_t BFile::Read(void* buffer, size_t size)
{
	if (InitCheck() != B_OK)
		return InitCheck();
	if (!IsReadable())
		return B_NOT_ALLOWED;
	if (!buffer && size > 0)
		return B_BAD_VALUE;
	char* bytes = static_cast<char*>(buffer);
	// Each step continues where the last one stopped, and read moves the file position along.
	// After an error part-way, the position has therefore moved although no count is returned.
	return transfer(size, false,
		[&](size_t done) { return read(_Descriptor(), bytes + done, size - done); });
}

ssize_t BFile::Write(const void* buffer, size_t size)
{
	if (InitCheck() != B_OK)
		return InitCheck();
	if (!IsWritable())
		return B_NOT_ALLOWED;
	if (!buffer && size > 0)
		return B_BAD_VALUE;
	const char* bytes = static_cast<const char*>(buffer);
	return transfer(size, true,
		[&](size_t done) { return write(_Descriptor(), bytes + done, size - done); });
}

ssize_t BFile::ReadAt(off_t position, void* buffer, size_t size)
{
	if (InitCheck() != B_OK)
		return InitCheck();
	if (!IsReadable())
		return B_NOT_ALLOWED;
	if (position < 0 || (!buffer && size > 0))
		return B_BAD_VALUE;
	char* bytes = static_cast<char*>(buffer);
	return transfer(size, false, [&](size_t done) {
		// pread leaves the file position alone, so the offset must advance by hand: from position
		// 1000 with 300 bytes done, the next step reads at 1300.
		return pread(_Descriptor(), bytes + done, size - done, position + off_t(done));
	});
}

ssize_t BFile::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (InitCheck() != B_OK)
		return InitCheck();
	if (!IsWritable())
		return B_NOT_ALLOWED;
	if (position < 0 || (!buffer && size > 0))
		return B_BAD_VALUE;
	const char* bytes = static_cast<const char*>(buffer);
	return transfer(size, true, [&](size_t done) {
		return pwrite(_Descriptor(), bytes + done, size - done, position + off_t(done));
	});
}

off_t BFile::Seek(off_t position, uint32 whence)
{
	if (InitCheck() != B_OK)
		return InitCheck();
	if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)
		return B_BAD_VALUE;
	// The result is the new position from the start of the file, or a negative error code. Seeking
	// past the end is allowed and does not change the size.
	off_t result = lseek(_Descriptor(), position, int(whence));
	return result >= 0 ? result : off_t(errno_status());
}

off_t BFile::Position() const
{
	if (InitCheck() != B_OK)
		return InitCheck();
	// Moving by 0 from the current place reports the position without changing it.
	off_t result = lseek(_Descriptor(), 0, SEEK_CUR);
	return result >= 0 ? result : off_t(errno_status());
}

status_t BFile::SetSize(off_t size)
{
	if (InitCheck() != B_OK)
		return InitCheck();
	if (size < 0)
		return B_BAD_VALUE;
	if (!IsWritable())
		return B_NOT_ALLOWED;
	// Cuts the file or extends it with zeros. The file position stays put, so it may end up beyond
	// the new end.
	return ftruncate(_Descriptor(), size) == 0 ? B_OK : errno_status();
}

status_t BFile::GetSize(off_t* size) const
{
	// The base must be named, or this would call itself.
	return BStatable::GetSize(size);
}
