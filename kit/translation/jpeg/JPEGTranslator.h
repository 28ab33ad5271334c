#pragma once
// Writes baseline JPEG through libjpeg-turbo: quality 90, 4:2:0 chroma
// (frames of a movie come with their colour already at half resolution, so
// full-resolution chroma would spend bytes on detail that is not there) and
// optimised Huffman tables.

#include "ImageTranslator.h"

class JPEGTranslator : public ImageTranslator {
public:
	struct Options {
		int quality = 90;
		bool halfChroma = true;        // 4:2:0; 4:4:4 when false
		bool optimizeCoding = true;
	};

	JPEGTranslator();
	explicit JPEGTranslator(const Options& options);

protected:
	status_t Encode(const BitmapSource& bitmap, StreamWriter& out) override;

private:
	Options fOptions;
};
