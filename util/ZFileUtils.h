#pragma once
// File-type matching for the drop targets.

#include <EntryRef.h>

class ZFileUtils {
public:
	// Whether the entry, with links followed, is of the wanted type: any
	// folder for the folder type, a file of exactly that type for a full
	// type, a file of any type below it for a bare supertype. Case never
	// matters. Every failure to reach the entry or its type answers false.
	static bool IsThisType(const entry_ref* ref, const char* wantedType);

	ZFileUtils() = delete;
};
