#pragma once
// Directory entries: get_ref_for_path and BEntry.
//
// An entry is a name in a folder; it need not exist (a removed file, or one
// about to be created), but its folder must. A ref made here always carries
// the canonical path of that folder, so a ref can be turned back into a path
// (BPath) for as long as the folder stays where it was.

#include <string>

#include <EntryRef.h>
#include <Statable.h>
#include <StorageDefs.h>

class BPath;

// Fails for a null or empty path, a path whose folder does not exist, and a
// leaf longer than a file name can be. Links in the folder part are
// resolved; a link as the last component is the link itself.
status_t get_ref_for_path(const char* path, entry_ref* ref);

class BEntry : public BStatable {
public:
	BEntry();
	// With traverse, a chain of links is followed to its final target; the
	// entry is then that target, existing or not.
	explicit BEntry(const entry_ref* ref, bool traverse = false);
	explicit BEntry(const char* path, bool traverse = false);
	BEntry(const BEntry& other);
	~BEntry() override;

	status_t SetTo(const entry_ref* ref, bool traverse = false);
	status_t SetTo(const char* path, bool traverse = false);
	void Unset();
	status_t InitCheck() const { return fStatus; }

	bool Exists() const;
	// About the entry itself: a link is not followed here.
	status_t GetStat(struct stat* st) const override;

	status_t GetRef(entry_ref* ref) const;
	status_t GetPath(BPath* path) const;
	// name must hold B_FILE_NAME_LENGTH bytes.
	status_t GetName(char* name) const;
	status_t GetParent(BEntry* parent) const;

	// Removes the entry from its folder (a folder only when empty).
	status_t Remove();

	BEntry& operator=(const BEntry& other);
	bool operator==(const BEntry& other) const;
	bool operator!=(const BEntry& other) const { return !(*this == other); }

private:
	entry_ref fRef;
	std::string fPath;
	status_t fStatus;
};
