#pragma once
// What can be asked of anything that has a stat record: an entry (about the
// entry itself, so a link is a link) or an open node.

#include <sys/stat.h>
#include <sys/types.h>
#include <ctime>

#include <SupportDefs.h>

class BStatable {
public:
	virtual ~BStatable();

	virtual status_t GetStat(struct stat* st) const = 0;

	// Each is false when the stat record cannot be had.
	bool IsFile() const;
	bool IsDirectory() const;
	bool IsSymLink() const;

	status_t GetSize(off_t* size) const;
	status_t GetModificationTime(time_t* mtime) const;
};
