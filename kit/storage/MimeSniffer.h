#pragma once
// The type a Linux desktop's file manager shows for a file that carries none
// of its own: the freedesktop shared MIME database's verdict on the file's
// name and, where the name leaves doubt, its first bytes. Not part of the
// kit's interface; BNodeInfo asks it.

#include <sys/types.h>

#include <string>

#include <SupportDefs.h>

class MimeSniffer {
public:
	// fd is the regular file, open for reading or writing, or -1 when it
	// cannot be read; name is its leaf name. B_NO_MIME_TYPE when nothing more can be
	// said than "some bytes".
	static status_t GuessType(int fd, const char* name, std::string* type);

	MimeSniffer() = delete;
};
