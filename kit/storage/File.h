#pragma once
// A regular file opened for reading, writing or both. Every transfer moves
// all its bytes or reports an error: a short count only means the end of the
// file was reached while reading. The file is closed when the object is set
// to another file or destroyed; Sync (or Unset, which reports the close)
// tells whether the data reached the disk.

#include <DataIO.h>
#include <Node.h>

class BFile : public BNode, public BPositionIO {
public:
	BFile();
	BFile(const char* path, uint32 openMode);
	BFile(const entry_ref* ref, uint32 openMode);
	BFile(const BEntry* entry, uint32 openMode);
	~BFile() override;

	// openMode: B_READ_ONLY, B_WRITE_ONLY or B_READ_WRITE, with any of
	// B_CREATE_FILE, B_ERASE_FILE (not with B_READ_ONLY), B_FAIL_IF_EXISTS
	// and B_OPEN_AT_END. Links are followed; a folder is refused.
	status_t SetTo(const char* path, uint32 openMode);
	status_t SetTo(const entry_ref* ref, uint32 openMode);
	status_t SetTo(const BEntry* entry, uint32 openMode);
	status_t Unset();

	bool IsReadable() const;
	bool IsWritable() const;

	ssize_t Read(void* buffer, size_t size) override;
	ssize_t Write(const void* buffer, size_t size) override;
	ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
	off_t Seek(off_t position, uint32 whence) override;
	off_t Position() const override;
	status_t SetSize(off_t size) override;
	status_t GetSize(off_t* size) const override;

private:
	uint32 fMode;
};
