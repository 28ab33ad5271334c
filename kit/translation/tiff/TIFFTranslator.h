#pragma once
// Writes TIFF through libtiff: 8-bit RGB, Deflate compression with the
// horizontal predictor, which every TIFF reader of note understands and which
// keeps the picture exact.

#include "ImageTranslator.h"

class TIFFTranslator : public ImageTranslator {
public:
	TIFFTranslator();

protected:
	status_t Encode(const BitmapSource& bitmap, StreamWriter& out) override;
};
