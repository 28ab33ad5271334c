/*
 * Keeps a path as text with a status, and hands the text out only while the status is B_OK. Paths
 * given as strings end in _Set, which stores them unchanged or has normalize_path resolve them. A
 * ref is joined from its directory and name once the directory proves to be the same folder, and
 * an entry fills the object through GetPath. Leaf and GetParent work on the text alone, without
 * asking the file system.
 */
#include "Path.h"

#include <sys/stat.h>

#include <cstring>

#include "Entry.h"
#include "PathUtils.h"

using namespace storage_internal;

BPath::BPath()
	: fStatus(B_NO_INIT)
{
}

BPath::BPath(const BPath& other)
	: fPath(other.fPath), fStatus(other.fStatus)
{
}

BPath::BPath(const entry_ref* ref)
	: fStatus(B_NO_INIT)
{
	SetTo(ref);
}

BPath::BPath(const BEntry* entry)
	: fStatus(B_NO_INIT)
{
	SetTo(entry);
}

BPath::BPath(const char* dir, const char* leaf, bool normalize)
	: fStatus(B_NO_INIT)
{
	SetTo(dir, leaf, normalize);
}

BPath::~BPath() = default;

status_t BPath::SetTo(const char* dir, const char* leaf, bool normalize)
{
	if (!dir || !*dir || (leaf && leaf[0] == '/')) {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	// Copied before fPath changes, so dir and leaf may point into this object's own text.
	std::string path(dir);
	if (leaf && *leaf)
		path = join_path(path, leaf);
	return _Set(std::move(path), normalize);
}

status_t BPath::SetTo(const entry_ref* ref)
{
	Unset();
	// The name must be a single component; a slash in it would lead out of the ref's directory.
	if (!ref || !ref->name || !*ref->name || strchr(ref->name, '/'))
		return fStatus = B_BAD_VALUE;
	const char* dir = ref->directory_path();
	if (!dir || dir[0] != '/')
		return fStatus = B_ENTRY_NOT_FOUND;

	// The directory's path is only what it was when the ref was made. If the
	// folder has moved since, that path names something else or nothing, and
	// a path into the wrong folder would be worse than none.
	if (ref->device != dev_t(-1) || ref->directory != ino_t(-1)) {
		// Reached when the ref carries an identity; with both numbers at -1 there is nothing to
		// compare and the path is taken as it stands.
		struct stat st;
		if (stat(dir, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_dev != ref->device
			|| st.st_ino != ref->directory)
			return fStatus = B_ENTRY_NOT_FOUND;
	}

	std::string name(ref->name);
	// These two are resolved in the text: for the directory "/a/b", "." gives "/a/b" and ".."
	// gives "/a". Above the root, ".." stays at "/".
	if (name == ".") {
		fPath = dir;
	} else if (name == "..") {
		std::string parentDir, leaf;
		split_normalized(dir, &parentDir, &leaf);
		fPath = parentDir;
	} else {
		fPath = join_path(dir, name);
	}
	return fStatus = B_OK;
}

status_t BPath::SetTo(const BEntry* entry)
{
	Unset();
	if (!entry)
		return fStatus = B_BAD_VALUE;
	return entry->GetPath(this);
}

void BPath::Unset()
{
	fPath.clear();
	fStatus = B_NO_INIT;
}

status_t BPath::Append(const char* path, bool normalize)
{
	if (fStatus != B_OK)
		return fStatus;
	// A null or absolute argument invalidates the whole object; the path it held is lost.
	if (!path || path[0] == '/') {
		Unset();
		return fStatus = B_BAD_VALUE;
	}
	if (!*path)
		return B_OK;
	return _Set(join_path(fPath, path), normalize);
}

const char* BPath::Path() const
{
	return fStatus == B_OK ? fPath.c_str() : nullptr;
}

const char* BPath::Leaf() const
{
	if (fStatus != B_OK)
		return nullptr;
	// The result points into fPath and lasts only until the path changes. For "/a/b/" it is "b/";
	// for the root it points at the terminating null.
	size_t end = fPath.find_last_not_of('/');
	if (end == std::string::npos)
		return fPath.c_str() + fPath.size();
	size_t slash = fPath.rfind('/', end);
	// A trailing slash stays part of the leaf's text; it names the same entry.
	return fPath.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

status_t BPath::GetParent(BPath* parent) const
{
	if (!parent)
		return B_BAD_VALUE;
	if (fStatus != B_OK) {
		parent->Unset();
		return fStatus;
	}
	size_t end = fPath.find_last_not_of('/');
	// Only slashes: the root, which has no parent here.
	if (end == std::string::npos) {
		parent->Unset();
		return parent->fStatus = B_ENTRY_NOT_FOUND;
	}
	size_t slash = fPath.rfind('/', end);
	std::string dir;
	if (slash == std::string::npos) {
		dir = ".";
	} else {
		// Skips a run of slashes before the leaf: "/a//b" gives "/a". When nothing else precedes
		// it, as in "/b", the parent is "/".
		size_t dirEnd = fPath.find_last_not_of('/', slash);
		dir = dirEnd == std::string::npos ? std::string("/") : fPath.substr(0, dirEnd + 1);
	}
	// dir is a separate string, so parent may be this same object.
	return parent->_Set(std::move(dir), false);
}

BPath& BPath::operator=(const BPath& other)
{
	if (this != &other) {
		fPath = other.fPath;
		fStatus = other.fStatus;
	}
	return *this;
}

BPath& BPath::operator=(const char* path)
{
	SetTo(path);
	return *this;
}

bool BPath::operator==(const BPath& other) const
{
	// Path() is null for an invalid object, so two invalid paths compare equal.
	const char* a = Path();
	const char* b = other.Path();
	return a == b || (a && b && strcmp(a, b) == 0);
}

bool BPath::operator==(const char* path) const
{
	const char* mine = Path();
	return mine == path || (mine && path && strcmp(mine, path) == 0);
}

status_t BPath::_Set(std::string path, bool normalize)
{
	if (!normalize) {
		fPath = std::move(path);
		return fStatus = B_OK;
	}
	std::string normalized;
	status_t status = normalize_path(path.c_str(), &normalized);
	if (status != B_OK) {
		// A path that cannot be normalised leaves the object empty, not with its former path.
		Unset();
		return fStatus = status;
	}
	fPath = std::move(normalized);
	return fStatus = B_OK;
}
