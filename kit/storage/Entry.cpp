/*
 * Turns a path into an entry, which is the folder's device and inode plus a leaf name, and keeps
 * the normalized path beside it. Every successful SetTo goes through the path form, which
 * normalizes, follows links if asked, and builds the ref with ref_for_normalized, as
 * get_ref_for_path does. fStatus guards fRef and fPath: queries check it first, then go by fPath,
 * so what they find on disk can differ from one call to the next.
 */
#include "Entry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "Path.h"
#include "PathUtils.h"

using namespace storage_internal;

namespace {

// As the kernel allows for one path lookup.
constexpr int kMaxLinks = 40;

// Looks up the folder alone, never the leaf, so an entry that does not exist still gets a ref. The
// path must already be normalized.
status_t ref_for_normalized(const std::string& path, entry_ref* ref)
{
	std::string dir, leaf;
	split_normalized(path, &dir, &leaf);
	struct stat st;
	if (stat(dir.c_str(), &st) != 0)
		return errno_status();
	if (!S_ISDIR(st.st_mode))
		return B_NOT_A_DIRECTORY;
	entry_ref made(st.st_dev, st.st_ino, leaf.c_str());
	if (!made.name || made.set_directory_path(dir.c_str()) != B_OK)
		return B_NO_MEMORY;
	*ref = made;
	// Copying the ref can fail to get memory for the name as well, so the caller's copy is
	// checked, not just made.
	return ref->name ? B_OK : B_NO_MEMORY;
}

status_t read_link(const std::string& path, std::string* target)
{
	std::vector<char> buffer(256);
	// readlink neither ends the text with a zero nor reports that it was cut, so a result that
	// fills the buffer counts as cut. A target of 256 bytes fills the first buffer and is read
	// again with 512.
	for (;;) {
		ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size());
		if (length < 0)
			return errno_status();
		if (size_t(length) < buffer.size()) {
			target->assign(buffer.data(), size_t(length));
			return B_OK;
		}
		if (buffer.size() >= 65536)
			return B_NAME_TOO_LONG;
		buffer.resize(buffer.size() * 2);
	}
}

} // namespace

status_t get_ref_for_path(const char* path, entry_ref* ref)
{
	if (!ref)
		return B_BAD_VALUE;
	std::string normalized;
	status_t status = normalize_path(path, &normalized);
	if (status != B_OK)
		return status;
	return ref_for_normalized(normalized, ref);
}

BEntry::BEntry()
	: fStatus(B_NO_INIT)
{
}

BEntry::BEntry(const entry_ref* ref, bool traverse)
	: fStatus(B_NO_INIT)
{
	SetTo(ref, traverse);
}

BEntry::BEntry(const char* path, bool traverse)
	: fStatus(B_NO_INIT)
{
	SetTo(path, traverse);
}

BEntry::BEntry(const BEntry& other)
	: BStatable(), fRef(other.fRef), fPath(other.fPath), fStatus(other.fStatus)
{
}

BEntry::~BEntry() = default;

status_t BEntry::SetTo(const entry_ref* ref, bool traverse)
{
	Unset();
	if (!ref)
		return fStatus = B_BAD_VALUE;
	BPath path(ref);
	if (path.InitCheck() != B_OK)
		return fStatus = path.InitCheck();
	return SetTo(path.Path(), traverse);
}

status_t BEntry::SetTo(const char* path, bool traverse)
{
	Unset();
	std::string current;
	status_t status = normalize_path(path, &current);
	if (status != B_OK)
		return fStatus = status;

	if (traverse) {
		int links = 0;
		struct stat st;
		// Stops at the first path that is not a link or is not there, so a dangling link yields
		// its missing target.
		while (lstat(current.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
			// Forty links pass and the 41st fails, which also ends a loop of links.
			if (++links > kMaxLinks)
				return fStatus = B_LINK_LIMIT;
			std::string target;
			if ((status = read_link(current, &target)) != B_OK)
				return fStatus = status;
			if (target.empty())
				return fStatus = B_ENTRY_NOT_FOUND;
			// A relative target counts from the link's folder, not the working directory: a link
			// /a/b to c leads to /a/c.
			if (target[0] != '/') {
				std::string dir, leaf;
				split_normalized(current, &dir, &leaf);
				target = join_path(dir, target);
			}
			if ((status = normalize_path(target.c_str(), &current)) != B_OK)
				return fStatus = status;
		}
	}

	// Built in a local, so a failure leaves the entry unset rather than half filled.
	entry_ref ref;
	if ((status = ref_for_normalized(current, &ref)) != B_OK)
		return fStatus = status;
	fRef = ref;
	fPath = current;
	return fStatus = B_OK;
}

void BEntry::Unset()
{
	fRef = entry_ref();
	fPath.clear();
	fStatus = B_NO_INIT;
}

bool BEntry::Exists() const
{
	struct stat st;
	return fStatus == B_OK && lstat(fPath.c_str(), &st) == 0;
}

status_t BEntry::GetStat(struct stat* st) const
{
	if (!st)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	return lstat(fPath.c_str(), st) == 0 ? B_OK : errno_status();
}

status_t BEntry::GetRef(entry_ref* ref) const
{
	if (!ref)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	*ref = fRef;
	return ref->name ? B_OK : B_NO_MEMORY;
}

status_t BEntry::GetPath(BPath* path) const
{
	if (!path)
		return B_BAD_VALUE;
	if (fStatus != B_OK) {
		path->Unset();
		return fStatus;
	}
	return path->SetTo(fPath.c_str());
}

status_t BEntry::GetName(char* name) const
{
	if (!name)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	std::string leaf = leaf_of(fPath);
	// The closing zero needs a byte too, hence >= and not >.
	if (leaf.size() >= B_FILE_NAME_LENGTH)
		return B_NAME_TOO_LONG;
	memcpy(name, leaf.c_str(), leaf.size() + 1);
	return B_OK;
}

status_t BEntry::GetParent(BEntry* parent) const
{
	if (!parent)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	if (fPath == "/") {
		parent->Unset();
		return parent->fStatus = B_ENTRY_NOT_FOUND;
	}
	// dir is a copy, so parent may be this very entry.
	std::string dir, leaf;
	split_normalized(fPath, &dir, &leaf);
	return parent->SetTo(dir.c_str());
}

status_t BEntry::Remove()
{
	if (fStatus != B_OK)
		return fStatus;
	struct stat st;
	if (lstat(fPath.c_str(), &st) != 0)
		return errno_status();
	// st came from lstat, so a link to a folder is unlinked itself. The object stays set
	// afterwards and still names the removed entry.
	int result = S_ISDIR(st.st_mode) ? rmdir(fPath.c_str()) : unlink(fPath.c_str());
	return result == 0 ? B_OK : errno_status();
}

BEntry& BEntry::operator=(const BEntry& other)
{
	if (this != &other) {
		fRef = other.fRef;
		fPath = other.fPath;
		fStatus = other.fStatus;
	}
	return *this;
}

bool BEntry::operator==(const BEntry& other) const
{
	// Two unset entries are equal whatever their error codes; a set and an unset one never are.
	if (fStatus != B_OK || other.fStatus != B_OK)
		return fStatus != B_OK && other.fStatus != B_OK;
	return fRef == other.fRef;
}
