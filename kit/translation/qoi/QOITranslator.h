#pragma once
// Writes QOI images with 24-bit colour through the reference encoder.

#include "ImageTranslator.h"

class QOITranslator : public ImageTranslator {
public:
	QOITranslator();

protected:
	status_t Encode(const BitmapSource& bitmap, StreamWriter& out) override;
};
