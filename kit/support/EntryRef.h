#pragma once
// entry_ref names a directory entry: the device and directory it lives in and
// its leaf name. It is a plain value that messages carry (a drop's "refs"),
// so it lives here, below the application kit; the storage kit makes and
// resolves refs (get_ref_for_path, BEntry, BPath).
//
// Linux offers no way back from a directory's inode to its path, so a ref
// also carries the path of its directory, as the storage kit found it.

#include <sys/types.h>

#include "SupportDefs.h"

struct entry_ref {
	entry_ref();
	entry_ref(dev_t device, ino_t directory, const char* name);
	entry_ref(const entry_ref& other);
	entry_ref& operator=(const entry_ref& other);
	~entry_ref();

	status_t set_name(const char* name);
	// The absolute path of the directory that holds the entry, or null.
	const char* directory_path() const { return fDirectoryPath; }
	status_t set_directory_path(const char* path);

	bool operator==(const entry_ref& other) const;
	bool operator!=(const entry_ref& other) const { return !(*this == other); }

	dev_t device;
	ino_t directory;
	char* name;

private:
	char* fDirectoryPath;
};
