#pragma once
// Writes Windows bitmaps: 24-bit colour, uncompressed, rows bottom-up.

#include "ImageTranslator.h"

class BMPTranslator : public ImageTranslator {
public:
	BMPTranslator();

protected:
	status_t Encode(const BitmapSource& bitmap, StreamWriter& out) override;
};
