#pragma once
// The type of a node. Linux keeps no type with a file, so the type is the one
// stored in the node's "user.mime_type" extended attribute (the freedesktop
// convention) when there is one; otherwise, for a regular file, the type the
// desktop's file manager shows for it, from its name and content. A folder
// or any other node without the attribute has no type.

#include <StorageDefs.h>

class BNode;

class BNodeInfo {
public:
	BNodeInfo();
	explicit BNodeInfo(BNode* node);
	~BNodeInfo();

	// The node must stay open for as long as this object uses it.
	status_t SetTo(BNode* node);
	status_t InitCheck() const { return fStatus; }

	// type must hold B_MIME_TYPE_LENGTH bytes; it is written only on
	// success. B_NO_MIME_TYPE when the node has no type, B_BAD_DATA when
	// its stored type does not fit.
	status_t GetType(char* type) const;
	// Stores a valid type with the node; null removes the stored type.
	status_t SetType(const char* type);

	// The attribute that holds the stored type.
	static constexpr const char* kTypeAttribute = "user.mime_type";

private:
	BNode* fNode;
	status_t fStatus;
};
