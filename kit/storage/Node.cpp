/*
 * Opens a node by path and holds either a descriptor fit for I/O or a path-only one, with
 * fReadable telling which. The ref and entry forms of SetTo find a path and hand it to the path
 * form, which normalises it, opens the node and then stores descriptor, flag and path together.
 * Attribute calls use the descriptor when it allows I/O and fPath otherwise. Each SetTo begins
 * with Unset, so a failed one leaves the node closed with the error in fStatus.
 */
#include "Node.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>

#include "Entry.h"
#include "Path.h"
#include "PathUtils.h"

using namespace storage_internal;

namespace {

// Reads errno, so no other call may come between the failed attribute call and this one.
status_t attr_status()
{
	if (errno == ENODATA)
		return B_ENTRY_NOT_FOUND;
	if (errno == ENOTSUP)
		return B_NOT_SUPPORTED;
	return errno_status();
}

} // namespace

BNode::BNode()
	: fDescriptor(-1), fReadable(false), fStatus(B_NO_INIT)
{
}

BNode::BNode(const entry_ref* ref)
	: BNode()
{
	SetTo(ref);
}

BNode::BNode(const BEntry* entry)
	: BNode()
{
	SetTo(entry);
}

BNode::BNode(const char* path)
	: BNode()
{
	SetTo(path);
}

BNode::~BNode()
{
	// Nobody is left to hear of a failing close; a caller who cares about
	// the data calls Sync or Unset first.
	Unset();
}

status_t BNode::SetTo(const entry_ref* ref)
{
	Unset();
	if (!ref)
		return fStatus = B_BAD_VALUE;
	BPath path(ref);
	if (path.InitCheck() != B_OK)
		return fStatus = path.InitCheck();
	return SetTo(path.Path());
}

status_t BNode::SetTo(const BEntry* entry)
{
	Unset();
	if (!entry)
		return fStatus = B_BAD_VALUE;
	BPath path;
	status_t status = entry->GetPath(&path);
	if (status != B_OK)
		return fStatus = status;
	return SetTo(path.Path());
}

status_t BNode::SetTo(const char* path)
{
	Unset();
	std::string normalized;
	status_t status = normalize_path(path, &normalized);
	if (status != B_OK)
		return fStatus = status;

	// A path-only descriptor first: opening a device or a pipe for real can
	// block or have side effects, and a node is often opened just to look at.
	int fd = open(normalized.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
	if (fd < 0)
		return fStatus = errno_status();
	struct stat st;
	if (fstat(fd, &st) != 0) {
		// The error is taken before close, which may change errno.
		status = errno_status();
		close(fd);
		return fStatus = status;
	}

	// Files and folders get a real descriptor when they can be read, so that
	// their content and attributes are reached through the very node opened.
	bool readable = false;
	if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
		// The name may have come to mean a pipe or a link since the first open; O_NONBLOCK keeps a
		// pipe from blocking and O_NOFOLLOW refuses a link.
		int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
		if (S_ISDIR(st.st_mode))
			flags |= O_DIRECTORY;
		int real = open(normalized.c_str(), flags);
		struct stat realSt;
		// Device and inode must match those of the first descriptor, or the name now leads to
		// another node. In that case, or when reading is not permitted, the path-only descriptor
		// stays and the node is still usable for GetStat.
		if (real >= 0 && fstat(real, &realSt) == 0 && realSt.st_dev == st.st_dev
			&& realSt.st_ino == st.st_ino) {
			close(fd);
			fd = real;
			readable = true;
		} else if (real >= 0) {
			close(real);
		}
	}

	fDescriptor = fd;
	fReadable = readable;
	fPath = std::move(normalized);
	return fStatus = B_OK;
}

status_t BNode::Unset()
{
	status_t status = B_OK;
	if (fDescriptor >= 0 && close(fDescriptor) != 0)
		status = errno_status();
	// Forgotten even after a failed close: Linux has released the number by then, and closing it
	// again could hit a file opened since.
	fDescriptor = -1;
	fReadable = false;
	fPath.clear();
	fStatus = B_NO_INIT;
	return status;
}

status_t BNode::GetStat(struct stat* st) const
{
	if (!st)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	return fstat(fDescriptor, st) == 0 ? B_OK : errno_status();
}

status_t BNode::Sync()
{
	if (fStatus != B_OK)
		return fStatus;
	// A path-only descriptor cannot be flushed; fsync would refuse it.
	if (!fReadable)
		return B_NOT_ALLOWED;
	return fsync(fDescriptor) == 0 ? B_OK : errno_status();
}

ssize_t BNode::ReadAttr(const char* name, void* buffer, size_t size) const
{
	if (!name || !*name)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	// The descriptor calls fail on a path-only descriptor, hence the path; the "l" forms act on a
	// link itself, not its target. Size 0 for a null buffer makes the call return the attribute's
	// size.
	ssize_t result = fReadable ? fgetxattr(fDescriptor, name, buffer, buffer ? size : 0)
							   : lgetxattr(fPath.c_str(), name, buffer, buffer ? size : 0);
	return result >= 0 ? result : attr_status();
}

status_t BNode::WriteAttr(const char* name, const void* data, size_t size)
{
	if (!name || !*name || (!data && size > 0))
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	// Flags of 0 create the attribute or replace an existing one.
	int result = fReadable ? fsetxattr(fDescriptor, name, data, size, 0)
						   : lsetxattr(fPath.c_str(), name, data, size, 0);
	return result == 0 ? B_OK : attr_status();
}

status_t BNode::RemoveAttr(const char* name)
{
	if (!name || !*name)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	int result = fReadable ? fremovexattr(fDescriptor, name)
						   : lremovexattr(fPath.c_str(), name);
	return result == 0 ? B_OK : attr_status();
}

status_t BNode::_SetDescriptor(int fd, const std::string& path)
{
	Unset();
	if (fd < 0)
		return fStatus = B_BAD_VALUE;
	fDescriptor = fd;
	fReadable = true;
	fPath = path;
	return fStatus = B_OK;
}

status_t BNode::_SetError(status_t status)
{
	// Unset sets fStatus to B_NO_INIT, so the error has to be stored after it.
	Unset();
	return fStatus = status;
}
