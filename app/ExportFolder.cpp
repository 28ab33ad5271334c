#include "ExportFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include <Errors.h>

ExportFolder::ExportFolder(const char* path)
	: fPath(path ? path : "")
{
}

bool ExportFolder::TakesNoFiles(status_t error, status_t* reason) const
{
	// What the file system as a whole refuses, it refuses for every file.
	if (error == -ENOSPC || error == -EDQUOT || error == -EROFS) {
		*reason = error;
		return true;
	}
	// Otherwise the folder is asked itself: a file of its own may still be
	// the one at fault (a name into a missing subfolder, a file that
	// cannot be replaced).
	struct stat folder;
	if (stat(fPath, &folder) != 0) {
		*reason = -errno;
		return true;
	}
	if (!S_ISDIR(folder.st_mode)) {
		*reason = B_NOT_A_DIRECTORY;
		return true;
	}
	if (faccessat(AT_FDCWD, fPath, W_OK | X_OK, AT_EACCESS) != 0) {
		*reason = -errno;
		return true;
	}
	struct statvfs system;
	if (statvfs(fPath, &system) == 0 && (system.f_flag & ST_RDONLY)) {
		*reason = -EROFS;
		return true;
	}
	return false;
}
