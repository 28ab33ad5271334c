#pragma once
// The environment for a program a test starts: this process's own, changed.

#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

// changes: "NAME=value" to set, "NAME" to remove. The strings are kept in
// storage; the result points into it and ends with a null, as exec wants.
inline std::vector<char*> child_environment(const std::vector<std::string>& changes,
	std::vector<std::string>* storage)
{
	storage->clear();
	for (char** e = environ; *e; e++) {
		std::string entry = *e;
		bool changed = false;
		for (const std::string& change : changes) {
			std::string name = change.substr(0, change.find('='));
			if (entry.compare(0, name.size() + 1, name + "=") == 0)
				changed = true;
		}
		if (!changed)
			storage->push_back(entry);
	}
	for (const std::string& change : changes) {
		if (change.find('=') != std::string::npos)
			storage->push_back(change);
	}
	std::vector<char*> pointers;
	for (std::string& entry : *storage)
		pointers.push_back(entry.data());
	pointers.push_back(nullptr);
	return pointers;
}
