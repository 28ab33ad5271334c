#pragma once
// Reading and writing the header of the kit's bitmap stream.

#include "TranslationDefs.h"

class BitmapHeader {
public:
	static void Encode(const TranslatorBitmap& header, uint8 out[kTranslatorBitmapHeaderSize]);
	// B_NO_TRANSLATOR when the bytes are not a bitmap header at all,
	// B_ILLEGAL_DATA when they are one that no bitmap could match.
	static status_t Decode(const uint8 in[kTranslatorBitmapHeaderSize], TranslatorBitmap* header);
};
