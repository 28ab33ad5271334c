#pragma once
// A path string. Built from a string it keeps that string as it was given
// (relative or not, existing or not) unless asked to normalise; built from a
// ref or an entry it is the entry's absolute path. Path() is null while the
// object holds no valid path.

#include <string>

#include <StorageDefs.h>

class BEntry;

class BPath {
public:
	BPath();
	BPath(const BPath& other);
	explicit BPath(const entry_ref* ref);
	explicit BPath(const BEntry* entry);
	BPath(const char* dir, const char* leaf = nullptr, bool normalize = false);
	~BPath();

	// A leaf, when given, must be relative; it is joined to dir with "/".
	// Normalising makes the path absolute and resolves ".", ".." and links
	// in every component but the last; the folder holding the last
	// component must exist then.
	status_t SetTo(const char* dir, const char* leaf = nullptr, bool normalize = false);
	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	void Unset();
	status_t InitCheck() const { return fStatus; }

	// Adds a relative path below this one. Its text is taken as it is: a
	// "/" inside it reaches into a subfolder. Nothing is appended for an
	// empty string.
	status_t Append(const char* path, bool normalize = false);

	const char* Path() const;
	// The last component, or null while invalid. The root's leaf is "".
	const char* Leaf() const;
	status_t GetParent(BPath* parent) const;

	BPath& operator=(const BPath& other);
	BPath& operator=(const char* path);
	bool operator==(const BPath& other) const;
	bool operator==(const char* path) const;
	bool operator!=(const BPath& other) const { return !(*this == other); }
	bool operator!=(const char* path) const { return !(*this == path); }

private:
	status_t _Set(std::string path, bool normalize);

	std::string fPath;
	status_t fStatus;
};
