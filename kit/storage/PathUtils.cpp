/*
 * Cuts and joins path text, and resolves paths against the file system where text is not enough.
 * normalize_path makes a path absolute, has realpath resolve the folder part and joins the last
 * component back on unresolved, so a link there is named and not followed. The other path helpers
 * work on the strings alone.
 */
#include "PathUtils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

namespace storage_internal {

namespace {

// realpath and getcwd, given a null buffer, allocate the result with malloc, so it must go back
// through free.
struct FreeDeleter {
	void operator()(char* p) const { free(p); }
};

status_t real_path(const std::string& path, std::string* result)
{
	std::unique_ptr<char, FreeDeleter> resolved(realpath(path.c_str(), nullptr));
	if (!resolved)
		return errno_status();
	*result = resolved.get();
	return B_OK;
}

} // namespace

status_t errno_status()
{
	// Must run before any call that could change errno.
	return errno > 0 ? status_t(-errno) : B_ERROR;
}

std::string join_path(const std::string& dir, const std::string& leaf)
{
	if (dir.empty())
		return leaf;
	if (leaf.empty())
		return dir;
	std::string joined = dir;
	if (joined.back() != '/')
		joined += '/';
	// Slashes at the start of leaf are dropped: "/a" and "//b" give "/a/b".
	size_t start = leaf.find_first_not_of('/');
	if (start != std::string::npos)
		joined.append(leaf, start, std::string::npos);
	return joined;
}

std::string leaf_of(const std::string& path)
{
	size_t end = path.find_last_not_of('/');
	if (end == std::string::npos)
		return std::string();
	size_t slash = path.rfind('/', end);
	size_t start = slash == std::string::npos ? 0 : slash + 1;
	return path.substr(start, end + 1 - start);
}

status_t normalize_path(const char* path, std::string* result)
{
	if (!path || !*path)
		return B_BAD_VALUE;

	std::string full(path);
	if (full[0] != '/') {
		std::unique_ptr<char, FreeDeleter> cwd(getcwd(nullptr, 0));
		if (!cwd)
			return errno_status();
		full = join_path(cwd.get(), full);
	}
	size_t end = full.find_last_not_of('/');
	if (end == std::string::npos) {
		result->assign(1, '/');  // not = "/": GCC 12 warns falsely about that at -O3
		return B_OK;
	}
	full.resize(end + 1);

	size_t slash = full.rfind('/');
	// "/a/b/", trimmed to "/a/b", gives "/a" and "b". For "/b" the part before the slash is empty,
	// so the root is put in.
	std::string dir = slash == 0 ? std::string("/") : full.substr(0, slash);
	std::string leaf = full.substr(slash + 1);
	// These name no entry of their own that could be joined back on, so the whole path is resolved
	// and must exist.
	if (leaf == "." || leaf == "..")
		return real_path(full, result);
	if (leaf.size() > NAME_MAX)
		return B_NAME_TOO_LONG;

	std::string realDir;
	status_t status = real_path(dir, &realDir);
	if (status != B_OK)
		return status;
	// realpath also accepts a file, so in "/a/file/x" the folder part could resolve without being
	// a folder.
	struct stat st;
	if (stat(realDir.c_str(), &st) != 0)
		return errno_status();
	if (!S_ISDIR(st.st_mode))
		return B_NOT_A_DIRECTORY;
	*result = join_path(realDir, leaf);
	return B_OK;
}

void split_normalized(const std::string& path, std::string* dir, std::string* leaf)
{
	size_t slash = path.rfind('/');
	if (path == "/" || slash == std::string::npos) {
		*dir = path == "/" ? path : std::string(".");
		*leaf = path == "/" ? std::string(".") : path;
		return;
	}
	*dir = slash == 0 ? std::string("/") : path.substr(0, slash);
	*leaf = path.substr(slash + 1);
}

} // namespace storage_internal
