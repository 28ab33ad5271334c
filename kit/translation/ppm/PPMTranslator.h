#pragma once
// Writes binary portable pixmaps (P6, 8 bits a sample).

#include "ImageTranslator.h"

class PPMTranslator : public ImageTranslator {
public:
	PPMTranslator();

protected:
	status_t Encode(const BitmapSource& bitmap, StreamWriter& out) override;
};
