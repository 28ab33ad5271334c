#pragma once
// The records and codes shared by the translator roster, the translators and
// their callers.

#include "GraphicsDefs.h"
#include "Rect.h"
#include "SupportDefs.h"

// Translators are numbered by their roster from 1; 0 names none.
typedef uint32 translator_id;

// The group of every picture format, and the type code of the kit's own
// uncompressed bitmap stream (see BBitmapStream).
#define B_TRANSLATOR_BITMAP four_char_code("bits")

// Asks a translator for its own choice of output format.
#define B_TRANSLATOR_ANY_TYPE 0

#define B_PNG_FORMAT four_char_code("PNG ")
#define B_JPEG_FORMAT four_char_code("JPEG")
#define B_WEBP_FORMAT four_char_code("WEBP")
#define B_TIFF_FORMAT four_char_code("TIFF")
#define B_BMP_FORMAT four_char_code("BMP ")
#define B_TGA_FORMAT four_char_code("TGA ")
#define B_PPM_FORMAT four_char_code("PPM ")
#define B_QOI_FORMAT four_char_code("QOI ")

#define B_MIME_STRING_LENGTH 251

// One format a translator reads or writes.
struct translation_format {
	uint32 type;        // the format's type code
	uint32 group;       // the kind of data, B_TRANSLATOR_BITMAP for pictures
	float quality;      // how well the translator keeps the format's content, 0 to 1
	float capability;   // how much of the format the translator handles, 0 to 1
	char MIME[B_MIME_STRING_LENGTH];
	char name[B_MIME_STRING_LENGTH];
};

// The header that opens a bitmap stream; on the stream every field is
// big-endian, the rectangle as four IEEE floats (left, top, right, bottom).
struct TranslatorBitmap {
	uint32 magic;        // B_TRANSLATOR_BITMAP
	BRect bounds;
	uint32 rowBytes;
	color_space colors;
	uint32 dataSize;     // rowBytes times the number of rows
};

// Bytes the header takes on a stream.
constexpr size_t kTranslatorBitmapHeaderSize = 32;
