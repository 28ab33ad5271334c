/*
 * Finds a node's type in its stored attribute first, and guesses one for a regular file when the
 * attribute is absent, empty or not supported. The BNode is borrowed, and its descriptor and path
 * are read directly for the guess. SetType writes the attribute that GetType reads, so a stored
 * type takes precedence until it is removed.
 */
#include "NodeInfo.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "MimeSniffer.h"
#include "MimeType.h"
#include "Node.h"
#include "PathUtils.h"

BNodeInfo::BNodeInfo()
	: fNode(nullptr), fStatus(B_NO_INIT)
{
}

BNodeInfo::BNodeInfo(BNode* node)
	: fNode(nullptr), fStatus(B_NO_INIT)
{
	SetTo(node);
}

BNodeInfo::~BNodeInfo() = default;

status_t BNodeInfo::SetTo(BNode* node)
{
	// Cleared first, so a failed SetTo does not keep the previous node.
	fNode = nullptr;
	if (!node)
		return fStatus = B_BAD_VALUE;
	if (node->InitCheck() != B_OK)
		return fStatus = node->InitCheck();
	fNode = node;
	return fStatus = B_OK;
}

status_t BNodeInfo::GetType(char* type) const
{
	if (!type)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	// The node may have been closed or set again since SetTo, so its own status is asked too.
	if (fNode->InitCheck() != B_OK)
		return fNode->InitCheck();

	char stored[B_MIME_TYPE_LENGTH];
	ssize_t length = fNode->ReadAttr(kTypeAttribute, stored, sizeof(stored));
	if (length >= 0) {
		// Some tools store the terminating null as well.
		while (length > 0 && stored[length - 1] == '\0')
			length--;
		if (length > 0) {
			// A full 240 bytes would leave no room for the terminating null, and a null in the
			// middle would make the caller see a shorter type.
			if (size_t(length) >= sizeof(stored) || memchr(stored, '\0', size_t(length)))
				return B_BAD_DATA;
			memcpy(type, stored, size_t(length));
			type[length] = '\0';
			return B_OK;
		}
		// An empty attribute stores nothing.
	} else if (length == -ERANGE) {
		// Longer than any type; cutting it short would make up another.
		return B_BAD_DATA;
	} else if (length != B_ENTRY_NOT_FOUND && length != B_NOT_SUPPORTED) {
		return status_t(length);
	}

	struct stat st;
	status_t status = fNode->GetStat(&st);
	if (status != B_OK)
		return status;
	if (!S_ISREG(st.st_mode))
		return B_NO_MIME_TYPE;

	std::string name = storage_internal::leaf_of(fNode->fPath);
	std::string guessed;
	// With -1 the guess rests on the name alone, as a path-only descriptor cannot be read.
	status = MimeSniffer::GuessType(fNode->fReadable ? fNode->fDescriptor : -1, name.c_str(),
		&guessed);
	if (status != B_OK)
		return status;
	if (guessed.size() >= B_MIME_TYPE_LENGTH)
		return B_NO_MIME_TYPE;
	memcpy(type, guessed.c_str(), guessed.size() + 1);
	return B_OK;
}

status_t BNodeInfo::SetType(const char* type)
{
	if (fStatus != B_OK)
		return fStatus;
	if (!type) {
		status_t status = fNode->RemoveAttr(kTypeAttribute);
		// Removing a type that is not there counts as success.
		return status == B_ENTRY_NOT_FOUND ? B_OK : status;
	}
	if (!BMimeType::IsValid(type))
		return B_BAD_VALUE;
	return fNode->WriteAttr(kTypeAttribute, type, strlen(type));
}
