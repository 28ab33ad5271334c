#pragma once
// Writing one frame as raw B, G, R, X rows to a stream (image files go
// through FrameFileWriter, as the window's export does; their formats are
// OutputFormats, as the window's menu lists them).

#include <cstdio>
#include <string>

#include <SupportDefs.h>

class BBitmap;

// The frame's rows, W * 4 bytes each (blue, green, red, one unused byte), and
// nothing else.
status_t write_frame_raw(const BBitmap* bitmap, FILE* stream);

// What write_frame_raw writes of the bitmap: its size, and its SHA-256 in hex
// (B_OK, or B_NO_MEMORY when no digest could be made).
int64 raw_frame_size(const BBitmap* bitmap);
status_t sha256_of_raw(const BBitmap* bitmap, std::string* hex);
