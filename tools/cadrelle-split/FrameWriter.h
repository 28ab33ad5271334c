#pragma once
// Writing one frame: as raw B, G, R, X rows to a stream, or as an image file.
// write_frame_image() is the one place that knows an image format; a tool
// built with the translation kit puts its roster behind the same call.

#include <cstdio>

#include <SupportDefs.h>

class BBitmap;

// The frame's rows, W * 4 bytes each (blue, green, red, one unused byte), and
// nothing else.
status_t write_frame_raw(const BBitmap* bitmap, FILE* stream);

// The frame as an image file at path, created or emptied. This build writes
// binary PPM (the fourth byte is dropped).
status_t write_frame_image(const BBitmap* bitmap, const char* path);

// The suffix that suits write_frame_image's format.
const char* frame_image_suffix();
