#pragma once
// Limits and open modes of the storage kit.

#include <EntryRef.h>

#define B_FILE_NAME_LENGTH 256
#define B_PATH_NAME_LENGTH 1024
// Room for a MIME type string and its terminating null.
#define B_MIME_TYPE_LENGTH 240

// Open modes for BFile. The access mode is one of the first three; the flags
// are or-ed to it. The values are the kit's own and are translated to the
// C library's flags where a file is opened.
#define B_READ_ONLY 0x0000
#define B_WRITE_ONLY 0x0001
#define B_READ_WRITE 0x0002
#define B_ACCESS_MODE_MASK 0x0003
#define B_FAIL_IF_EXISTS 0x0100
#define B_CREATE_FILE 0x0200
#define B_ERASE_FILE 0x0400
#define B_OPEN_AT_END 0x0800
