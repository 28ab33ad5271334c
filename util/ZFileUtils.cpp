/*
 * Matches an entry against a wanted MIME type by the folder test, then the exact stored type, then
 * its supertype.
 */
#include "ZFileUtils.h"

#include <Entry.h>
#include <MimeType.h>
#include <Node.h>
#include <NodeInfo.h>
#include <String.h>

namespace {

const char* const kFolderType = "application/x-vnd.Be-directory";

} // namespace

bool ZFileUtils::IsThisType(const entry_ref* ref, const char* wantedType)
{
	if (!wantedType)
		return false;

	// True follows a link, so the type tested is that of its target.
	BEntry entry(ref, true);
	BNode node(&entry);
	BNodeInfo nodeInfo(&node);
	BString wanted(wantedType);

	// A folder is a folder whatever type may be stored with it.
	if (wanted.ICompare(kFolderType) == 0 && node.IsDirectory())
		return true;

	char fileType[B_MIME_TYPE_LENGTH];
	if (nodeInfo.GetType(fileType) != B_OK)
		return false;
	if (wanted.ICompare(fileType) == 0)
		return true;

	BMimeType type(fileType);
	BMimeType supertype;
	if (type.GetSupertype(&supertype) != B_OK)
		return false;
	// A file of type "video/mpeg" has the supertype "video", so it matches a wanted "video" but
	// not "video/avi".
	return wanted.ICompare(supertype.Type()) == 0;
}
