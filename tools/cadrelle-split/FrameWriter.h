#pragma once
// Writing one frame as raw B, G, R, X rows to a stream, and the image formats
// a frame can be written in (image files go through FrameFileWriter, as the
// window's export does).

#include <cstdio>
#include <string>
#include <vector>

#include <SupportDefs.h>
#include <TranslationDefs.h>

class BBitmap;

// The frame's rows, W * 4 bytes each (blue, green, red, one unused byte), and
// nothing else.
status_t write_frame_raw(const BBitmap* bitmap, FILE* stream);

// One picture format a frame can be written in.
struct ImageFormat {
	translator_id translator = 0;
	uint32 type = 0;
	std::string name;       // as the format menu shows it, "PNG image"
	std::string extension;  // the usual one, without the dot; may be empty
};

// For each translator of the default roster, in its order, the first picture
// format it writes other than the kit's own bitmap stream: the entries of
// the window's format menu, the first being its default.
std::vector<ImageFormat> image_formats();

// The format whose name or one of whose extensions (with or without its dot)
// is text, case ignored; null when none is.
const ImageFormat* find_image_format(const std::vector<ImageFormat>& formats, const char* text);
