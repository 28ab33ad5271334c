#pragma once
// Writes 24-bit colour PNG. libpng writes the file's structure; the image
// data is filtered and compressed on all cores by PNGStripeEncoder.

#include "ImageTranslator.h"
#include "PNGStripeEncoder.h"

class PNGTranslator : public ImageTranslator {
public:
	PNGTranslator();
	explicit PNGTranslator(const png_stripe_options& options);

	// What the translator uses when nobody asks for anything else.
	static png_stripe_options DefaultOptions();

protected:
	status_t Encode(const BitmapSource& bitmap, StreamWriter& out) override;

private:
	png_stripe_options fOptions;
};
