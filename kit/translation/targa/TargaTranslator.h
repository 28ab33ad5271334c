#pragma once
// Writes Truevision Targa files: 24-bit colour, uncompressed, rows bottom-up.

#include "ImageTranslator.h"

class TargaTranslator : public ImageTranslator {
public:
	TargaTranslator();

protected:
	status_t Encode(const BitmapSource& bitmap, StreamWriter& out) override;
};
