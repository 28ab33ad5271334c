#include "StagedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The staged files' names for a signal handler, in buffers that live as long
// as the process. A slot is free, held by a file whose name is not yet
// there, or held with its name published.
enum { kFree, kHeld, kPublished };

struct Slot {
	std::atomic<int> state{kFree};
	char path[4096];
};

Slot sSlots[StagedFile::kCapacity];

int take_slot()
{
	for (int i = 0; i < StagedFile::kCapacity; i++) {
		int expected = kFree;
		if (sSlots[i].state.compare_exchange_strong(expected, kHeld))
			return i;
	}
	return -1;
}

mode_t creation_mode()
{
	// The umask can only be read by setting it.
	mode_t mask = umask(0);
	umask(mask);
	return 0666 & ~mask;
}

status_t error_status()
{
	return errno ? -errno : B_IO_ERROR;
}

} // namespace

StagedFile::StagedFile(const std::string& finalPath)
	:
	fFinal(finalPath),
	fStatus(B_NO_INIT)
{
	if (finalPath.empty()) {
		fStatus = B_ENTRY_NOT_FOUND;
		return;
	}
	// What stands under the final name decides as opening it for writing
	// would have: a folder or a file this process may not write is refused,
	// and a file that is replaced keeps its permissions.
	fMode = creation_mode();
	struct stat existing;
	if (lstat(finalPath.c_str(), &existing) == 0) {
		if (S_ISDIR(existing.st_mode)) {
			fStatus = B_IS_A_DIRECTORY;
			return;
		}
		if (S_ISREG(existing.st_mode)) {
			if (faccessat(AT_FDCWD, finalPath.c_str(), W_OK, AT_EACCESS) != 0) {
				fStatus = error_status();
				return;
			}
			fMode = existing.st_mode & 07777;
		}
	}

	size_t slash = finalPath.find_last_of('/');
	std::string folder = slash == std::string::npos ? std::string() : finalPath.substr(0, slash + 1);
	std::string leaf = slash == std::string::npos ? finalPath : finalPath.substr(slash + 1);
	std::string pattern = folder + "." + leaf + ".XXXXXX";
	if (pattern.size() >= sizeof sSlots[0].path) {
		fStatus = B_NAME_TOO_LONG;
		return;
	}
	fSlot = take_slot();
	if (fSlot < 0) {
		fStatus = B_BUSY;
		return;
	}
	Slot& slot = sSlots[fSlot];
	memcpy(slot.path, pattern.c_str(), pattern.size() + 1);
	// Published before the file exists, so that no moment leaves a file the
	// handler does not know of: mkstemp fills in the name before it creates
	// the file, and a handler that finds no file does no harm.
	slot.state = kPublished;
	fDescriptor = mkostemp(slot.path, O_CLOEXEC);
	if (fDescriptor < 0) {
		fStatus = error_status();
		slot.state = kFree;
		fSlot = -1;
		return;
	}
	// mkstemp makes the file private to its owner; the image is as the file
	// it replaces, or as any new file would be.
	if (fchmod(fDescriptor, fMode) != 0) {
		fStatus = error_status();
		return;
	}
	fStatus = B_OK;
}

StagedFile::~StagedFile()
{
	Release();
}

void StagedFile::Release()
{
	if (fDescriptor >= 0) {
		close(fDescriptor);
		fDescriptor = -1;
	}
	if (fSlot < 0)
		return;
	Slot& slot = sSlots[fSlot];
	if (!fCommitted) {
		slot.state = kHeld;
		unlink(slot.path);
	}
	slot.state = kFree;
	fSlot = -1;
}

status_t StagedFile::Write(const void* data, size_t size)
{
	if (fStatus != B_OK)
		return fStatus;
	if (fDescriptor < 0)
		return B_NOT_ALLOWED;
	const char* bytes = static_cast<const char*>(data);
	status_t status = B_OK;
	while (size > 0) {
		ssize_t written = write(fDescriptor, bytes, size);
		if (written < 0 && errno == EINTR)
			continue;
		if (written <= 0) {
			status = written < 0 ? error_status() : B_IO_ERROR;
			break;
		}
		bytes += written;
		size -= size_t(written);
	}
	// The data reaches the disk before the name can: after a power cut the
	// final name holds the whole image or what it held before.
	if (status == B_OK && fdatasync(fDescriptor) != 0)
		status = error_status();
	// A failed file is removed, or committed empty by a caller that wants
	// it so; where even emptying it fails, its name is not given to it.
	if (status != B_OK && ftruncate(fDescriptor, 0) != 0)
		fStatus = status;
	if (close(fDescriptor) != 0 && status == B_OK)
		status = error_status();
	fDescriptor = -1;
	return status;
}

status_t StagedFile::Commit()
{
	if (fStatus != B_OK)
		return fStatus;
	if (fDescriptor >= 0) {
		// Committed without data: an empty file, as it was made.
		if (close(fDescriptor) != 0)
			return error_status();
		fDescriptor = -1;
	}
	if (rename(sSlots[fSlot].path, fFinal.c_str()) != 0)
		return error_status();
	fCommitted = true;
	Release();
	return B_OK;
}

std::string StagedFile::FolderOf(const std::string& path)
{
	size_t slash = path.find_last_of('/');
	if (slash == std::string::npos)
		return ".";
	return slash == 0 ? "/" : path.substr(0, slash);
}

status_t StagedFile::SyncFolder(const std::string& folder)
{
	int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (descriptor < 0)
		return error_status();
	status_t status = fsync(descriptor) == 0 ? B_OK : error_status();
	close(descriptor);
	return status;
}

void StagedFile::RemoveAllFromSignal()
{
	for (Slot& slot : sSlots) {
		int expected = kPublished;
		if (slot.state.compare_exchange_strong(expected, kHeld))
			unlink(slot.path);
	}
}
