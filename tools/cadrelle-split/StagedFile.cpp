#include "StagedFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The staged file's name for a signal handler, in a buffer that lives as
// long as the process; empty when none is staged.
char sPending[4096];
std::atomic<bool> sHasPending{false};

mode_t creation_mode()
{
	// The umask can only be read by setting it.
	mode_t mask = umask(0);
	umask(mask);
	return 0666 & ~mask;
}

} // namespace

StagedFile::StagedFile(const std::string& finalPath)
	:
	fFinal(finalPath),
	fStatus(B_NO_INIT)
{
	size_t slash = finalPath.find_last_of('/');
	std::string folder = slash == std::string::npos ? std::string() : finalPath.substr(0, slash + 1);
	std::string leaf = slash == std::string::npos ? finalPath : finalPath.substr(slash + 1);
	std::string pattern = folder + "." + leaf + ".XXXXXX";
	if (pattern.size() >= sizeof sPending) {
		fStatus = B_NAME_TOO_LONG;
		return;
	}
	std::vector<char> name(pattern.begin(), pattern.end());
	name.push_back('\0');
	// Published before the file exists, so that no moment leaves a file the
	// handler does not know of: mkstemp fills in the name before it creates
	// the file, and a handler that finds no file does no harm.
	sHasPending = false;
	memcpy(sPending, name.data(), name.size());
	sHasPending = true;
	int fd = mkstemp(sPending);
	if (fd < 0) {
		fStatus = -errno;
		sHasPending = false;
		return;
	}
	fPath = sPending;
	// mkstemp makes the file private to its owner; the image is as any new
	// file would be.
	if (fchmod(fd, creation_mode()) != 0) {
		fStatus = -errno;
		close(fd);
		return;
	}
	fStatus = close(fd) == 0 ? B_OK : -errno;
}

StagedFile::~StagedFile()
{
	if (!fPath.empty() && !fCommitted) {
		sHasPending = false;
		unlink(fPath.c_str());
	}
}

status_t StagedFile::Commit()
{
	if (fStatus != B_OK)
		return fStatus;
	if (rename(fPath.c_str(), fFinal.c_str()) != 0)
		return -errno;
	fCommitted = true;
	sHasPending = false;
	return B_OK;
}

void StagedFile::RemoveFromSignal()
{
	if (sHasPending.exchange(false))
		unlink(sPending);
}
