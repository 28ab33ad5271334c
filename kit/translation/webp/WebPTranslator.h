#pragma once
// Writes WebP through libwebp: lossy at quality 90 by default. Lossless
// WebP of a noisy movie frame is several times larger and slower than its
// PNG would be, which leaves lossless to PNG; lossy WebP is what people
// pick WebP for.

#include "ImageTranslator.h"

class WebPTranslator : public ImageTranslator {
public:
	struct Options {
		bool lossless = false;
		float quality = 90;
		int method = 4;       // the library's speed and size trade-off, 0 to 6
	};

	WebPTranslator();
	explicit WebPTranslator(const Options& options);

protected:
	status_t Encode(const BitmapSource& bitmap, StreamWriter& out) override;

private:
	Options fOptions;
};
