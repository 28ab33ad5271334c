#pragma once
// Whether a file of an export failed because of the folder the run saves in
// (it is missing, not a folder, not writable, on a read-only file system, or
// out of space or quota) rather than because of that file alone. A run that
// cannot make any file there ends at the first such failure.

#include <SupportDefs.h>

class ExportFolder {
public:
	explicit ExportFolder(const char* path);

	// True when error, met while making or writing a file in the folder,
	// is the folder's; *reason is then what the user is told of it.
	bool TakesNoFiles(status_t error, status_t* reason) const;

private:
	const char* fPath;
};
