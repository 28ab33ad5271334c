#pragma once
// An open file-system node: a file, a folder, a link, whatever the entry
// names (a link is opened as the link; build the BEntry with traverse to get
// at its target). Attributes are the node's extended attributes, named as
// the file system names them ("user.mime_type").

#include <sys/types.h>

#include <string>

#include <Statable.h>
#include <StorageDefs.h>

class BEntry;

class BNode : public BStatable {
public:
	BNode();
	explicit BNode(const entry_ref* ref);
	explicit BNode(const BEntry* entry);
	explicit BNode(const char* path);
	BNode(const BNode&) = delete;
	BNode& operator=(const BNode&) = delete;
	~BNode() override;

	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const char* path);
	// Closes the node. The result is that of the close: an error there is
	// the file system's last word on data written before it.
	status_t Unset();
	status_t InitCheck() const { return fStatus; }

	status_t GetStat(struct stat* st) const override;
	// Flushes the node's data and metadata to the device.
	status_t Sync();

	// The attribute's size when buffer is null, else the bytes read, or a
	// negative status: B_ENTRY_NOT_FOUND when the node has no such
	// attribute, B_NOT_SUPPORTED when its file system keeps none.
	ssize_t ReadAttr(const char* name, void* buffer, size_t size) const;
	status_t WriteAttr(const char* name, const void* data, size_t size);
	status_t RemoveAttr(const char* name);

protected:
	// For BFile, which opens with its own mode: takes over fd.
	status_t _SetDescriptor(int fd, const std::string& path);
	// Leaves the node closed with status as its InitCheck.
	status_t _SetError(status_t status);
	int _Descriptor() const { return fDescriptor; }
	const std::string& _Path() const { return fPath; }

private:
	friend class BNodeInfo;

	int fDescriptor;
	// Whether fDescriptor allows I/O (not only path operations).
	bool fReadable;
	std::string fPath;
	status_t fStatus;
};
