/*
 * Encodes a picture through libwebp. Encode sets up the configuration, imports the pixels into a
 * WebPPicture and starts WebPEncode, which calls WriteChunk back with the output; the picture's
 * custom_ptr carries the writer there. A library failure is turned into a status by StatusFor.
 */
#include "WebPTranslator.h"

#include <memory>
#include <new>

#include <webp/encode.h>

#include "BitmapSource.h"
#include "StreamWriter.h"

namespace {

constexpr const char* kExtensions[] = {"webp", nullptr};

// Hands each piece of the encoded file to the writer as it comes.
int WriteChunk(const uint8_t* data, size_t size, const WebPPicture* picture)
{
	StreamWriter* out = static_cast<StreamWriter*>(picture->custom_ptr);
	out->Write(data, size);
	// Returning 0 makes WebPEncode stop and fail, so a write error ends the encoding early.
	return out->Status() == B_OK ? 1 : 0;
}

// Frees the memory the import attaches to the picture, whichever way Encode returns.
struct PictureGuard {
	WebPPicture* picture;
	~PictureGuard() { WebPPictureFree(picture); }
};

status_t StatusFor(WebPEncodingError error)
{
	switch (error) {
		case VP8_ENC_ERROR_OUT_OF_MEMORY:
		case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY:
			return B_NO_MEMORY;
		case VP8_ENC_ERROR_BAD_DIMENSION:
		case VP8_ENC_ERROR_PARTITION0_OVERFLOW:
		case VP8_ENC_ERROR_PARTITION_OVERFLOW:
		case VP8_ENC_ERROR_FILE_TOO_BIG:
			return B_NOT_SUPPORTED;
		default:
			return B_ERROR;
	}
}

} // namespace

WebPTranslator::WebPTranslator()
	: WebPTranslator(Options())
{
}

WebPTranslator::WebPTranslator(const Options& options)
	: ImageTranslator("WebP images", "Writes WebP through libwebp.", 100,
		  {B_WEBP_FORMAT, "image/webp", "WebP image", 0.6f, 0.5f, kExtensions}),
	  fOptions(options)
{
}

status_t WebPTranslator::Encode(const BitmapSource& bitmap, StreamWriter& out)
{
	if (bitmap.Width() > WEBP_MAX_DIMENSION || bitmap.Height() > WEBP_MAX_DIMENSION)
		return B_NOT_SUPPORTED;

	WebPConfig config;
	if (!WebPConfigInit(&config))
		return B_ERROR;
	config.lossless = fOptions.lossless ? 1 : 0;
	config.quality = fOptions.quality;
	config.method = fOptions.method;
	// Several threads where the encoder can use them: the file is the same.
	config.thread_level = 1;
	// Options out of range end here, such as a method of 7.
	if (!WebPValidateConfig(&config))
		return B_BAD_VALUE;

	WebPPicture picture;
	if (!WebPPictureInit(&picture))
		return B_ERROR;
	PictureGuard guard{&picture};
	// Must be set before the import, which fills ARGB samples for lossless and converts to YUV for
	// lossy.
	picture.use_argb = config.lossless;
	picture.width = bitmap.Width();
	picture.height = bitmap.Height();

	int imported;
	if (bitmap.IsBGRX()) {
		imported = WebPPictureImportBGRX(&picture, bitmap.Row(0), bitmap.BytesPerRow());
	} else {
		// The import copies the pixels, so this buffer may go at the end of the block.
		const size_t rowBytes = size_t(bitmap.Width()) * 3;
		std::unique_ptr<uint8[]> rgb(new (std::nothrow) uint8[rowBytes * size_t(bitmap.Height())]);
		if (!rgb)
			return B_NO_MEMORY;
		for (int32 y = 0; y < bitmap.Height(); y++)
			bitmap.RowToRGB(y, rgb.get() + size_t(y) * rowBytes);
		imported = WebPPictureImportRGB(&picture, rgb.get(), int(rowBytes));
	}
	if (!imported)
		return StatusFor(picture.error_code);

	picture.writer = WriteChunk;
	picture.custom_ptr = &out;
	if (!WebPEncode(&config, &picture)) {
		// The writer's status comes first: the library reports a failed write only as a bad write,
		// which StatusFor would flatten to B_ERROR.
		if (out.Status() != B_OK)
			return out.Status();
		return StatusFor(picture.error_code);
	}
	return out.Status();
}
