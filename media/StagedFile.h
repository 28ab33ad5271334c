#pragma once
// A file written under a temporary name beside its final one and renamed to
// it once complete and on the disk: a reader, a run stopped half way
// (Ctrl-C) or a power cut never finds a partly written file under the final
// name. Several can be staged at once, from any threads; a signal handler
// can remove every one not yet committed.

#include <sys/types.h>

#include <string>

#include <SupportDefs.h>

class StagedFile {
public:
	// How many can be staged at once; one more is refused (B_BUSY) until
	// another has gone.
	static constexpr int kCapacity = 64;

	// Creates a new, empty file with a hidden temporary name in the folder
	// of finalPath. Refuses, as opening the final name for writing would,
	// when a folder or a file that cannot be written stands there already.
	explicit StagedFile(const std::string& finalPath);
	// Removes the temporary file unless it was committed.
	~StagedFile();

	StagedFile(const StagedFile&) = delete;
	StagedFile& operator=(const StagedFile&) = delete;

	status_t InitCheck() const { return fStatus; }
	const std::string& FinalPath() const { return fFinal; }

	// Makes data the whole contents, on the disk when this returns; a
	// failure leaves the file empty. Once only; any thread.
	status_t Write(const void* data, size_t size);

	// Gives the file its final name, replacing what was there. Only the
	// name is left to reach the disk: see SyncFolder.
	status_t Commit();

	// Makes the names committed in a folder last a power cut.
	static status_t SyncFolder(const std::string& folder);
	// The folder a path's file lies in, as SyncFolder takes it.
	static std::string FolderOf(const std::string& path);

	// Removes every staged file for a signal handler: only async-signal-safe
	// calls.
	static void RemoveAllFromSignal();

private:
	void Release();

	std::string fFinal;
	int fSlot = -1;
	int fDescriptor = -1;
	mode_t fMode = 0;
	status_t fStatus;
	bool fCommitted = false;
};
