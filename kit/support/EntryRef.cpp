/*
 * Keeps the two heap strings of an entry_ref, its leaf name and its directory path, through one
 * helper that the constructors, assignment and setters share. Each ref owns separate copies, so
 * refs can be copied and destroyed independently. Both pointers must be null or from malloc before
 * the helper runs, because it frees what it replaces.
 */
#include "EntryRef.h"

#include <cstdlib>
#include <cstring>

namespace {

// strdup that keeps null as null; false when memory ran out.
bool copy_text(const char* text, char** target)
{
	char* copy = nullptr;
	if (text) {
		copy = strdup(text);
		if (!copy)
			return false;
	}
	// The old text is freed only once the copy exists, so running out of memory leaves the target
	// unchanged, and text may even be the string being replaced.
	free(*target);
	*target = copy;
	return true;
}

} // namespace

entry_ref::entry_ref()
	: device(-1), directory(-1), name(nullptr), fDirectoryPath(nullptr)
{
}

entry_ref::entry_ref(dev_t dev, ino_t dir, const char* leaf)
	: device(dev), directory(dir), name(nullptr), fDirectoryPath(nullptr)
{
	set_name(leaf);
}

entry_ref::entry_ref(const entry_ref& other)
	: device(other.device), directory(other.directory), name(nullptr),
	  fDirectoryPath(nullptr)
{
	copy_text(other.name, &name);
	copy_text(other.fDirectoryPath, &fDirectoryPath);
}

entry_ref& entry_ref::operator=(const entry_ref& other)
{
	if (this != &other) {
		device = other.device;
		directory = other.directory;
		copy_text(other.name, &name);
		copy_text(other.fDirectoryPath, &fDirectoryPath);
	}
	return *this;
}

entry_ref::~entry_ref()
{
	free(name);
	free(fDirectoryPath);
}

status_t entry_ref::set_name(const char* leaf)
{
	return copy_text(leaf, &name) ? B_OK : B_NO_MEMORY;
}

status_t entry_ref::set_directory_path(const char* path)
{
	return copy_text(path, &fDirectoryPath) ? B_OK : B_NO_MEMORY;
}

bool entry_ref::operator==(const entry_ref& other) const
{
	auto same = [](const char* a, const char* b) {
		// Null equals only null; a null name and an empty one differ.
		return a == b || (a && b && strcmp(a, b) == 0);
	};
	// The directory path takes no part in the comparison.
	return device == other.device && directory == other.directory && same(name, other.name);
}
