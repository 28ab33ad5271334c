#pragma once
// A file written under a temporary name beside its final one and renamed to
// it once complete: a reader, or a run stopped half way (Ctrl-C), never
// finds a partly written file under the final name. One is staged at a
// time; a signal handler can remove it.

#include <string>

#include <SupportDefs.h>

class StagedFile {
public:
	// Creates a new, empty file with a hidden temporary name in the folder
	// of finalPath, with the permissions a newly created file gets.
	explicit StagedFile(const std::string& finalPath);
	// Removes the temporary file unless it was committed.
	~StagedFile();

	StagedFile(const StagedFile&) = delete;
	StagedFile& operator=(const StagedFile&) = delete;

	status_t InitCheck() const { return fStatus; }
	// Where to write the contents.
	const char* Path() const { return fPath.c_str(); }

	// Gives the written file its final name, replacing what was there.
	status_t Commit();

	// Removes the staged file for a signal handler: only async-signal-safe
	// calls.
	static void RemoveFromSignal();

private:
	std::string fFinal;
	std::string fPath;
	status_t fStatus;
	bool fCommitted = false;
};
