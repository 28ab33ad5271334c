#include "PNGTranslator.h"

#include <csetjmp>

#include <png.h>
#include <zlib.h>

#include "BitmapSource.h"
#include "StreamWriter.h"

namespace {

constexpr const char* kExtensions[] = {"png", nullptr};

struct WriteContext {
	StreamWriter* out;
	jmp_buf jump;
};

[[noreturn]] void OnError(png_structp png, png_const_charp)
{
	WriteContext* context = static_cast<WriteContext*>(png_get_error_ptr(png));
	longjmp(context->jump, 1);
}

void OnWarning(png_structp, png_const_charp)
{
}

void OnWrite(png_structp png, png_bytep data, png_size_t size)
{
	WriteContext* context = static_cast<WriteContext*>(png_get_io_ptr(png));
	context->out->Write(data, size);
	if (context->out->Status() != B_OK)
		png_error(png, "write failed");
}

void OnFlush(png_structp)
{
}

// Kept free of objects with destructors: a library error jumps out of it.
status_t WritePNG(png_structp png, png_infop info, WriteContext* context,
	const BitmapSource& bitmap, const PNGStripeEncoder& encoder)
{
	if (setjmp(context->jump))
		return context->out->Status() != B_OK ? context->out->Status() : B_ERROR;
	png_set_write_fn(png, context, OnWrite, OnFlush);
	png_set_IHDR(png, info, png_uint_32(bitmap.Width()), png_uint_32(bitmap.Height()), 8,
		PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
		PNG_FILTER_TYPE_BASE);
	png_write_info(png, info);

	// One IDAT chunk per stripe; the zlib header rides in the first and the
	// checksum in the last.
	const int32 pieces = encoder.CountPieces();
	for (int32 i = 1; i < pieces - 1; i++) {
		size_t length = encoder.PieceSize(i);
		if (i == 1)
			length += encoder.PieceSize(0);
		if (i == pieces - 2)
			length += encoder.PieceSize(pieces - 1);
		png_write_chunk_start(png, reinterpret_cast<png_const_bytep>("IDAT"),
			png_uint_32(length));
		if (i == 1)
			png_write_chunk_data(png, encoder.PieceData(0), encoder.PieceSize(0));
		png_write_chunk_data(png, encoder.PieceData(i), encoder.PieceSize(i));
		if (i == pieces - 2)
			png_write_chunk_data(png, encoder.PieceData(pieces - 1),
				encoder.PieceSize(pieces - 1));
		png_write_chunk_end(png);
	}
	png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
	return B_OK;
}

} // namespace

png_stripe_options PNGTranslator::DefaultOptions()
{
	png_stripe_options options;
	// Run-length matching on adaptively filtered rows: on grainy, clean and
	// smooth 1080p frames alike it was both faster (about half the time)
	// and smaller (1 to 3 %) than any level of the usual strategy from 4 up;
	// filtered movie rows seldom repeat beyond the previous pixel or row.
	options.level = 4;
	options.filter = PNGFilter::kAdaptive;
	options.strategy = Z_RLE;
	return options;
}

PNGTranslator::PNGTranslator()
	: PNGTranslator(DefaultOptions())
{
}

PNGTranslator::PNGTranslator(const png_stripe_options& options)
	: ImageTranslator("PNG images", "Writes 24-bit PNG, compressed on all cores.", 100,
		  {B_PNG_FORMAT, "image/png", "PNG image", 0.8f, 0.6f, kExtensions}),
	  fOptions(options)
{
}

status_t PNGTranslator::Encode(const BitmapSource& bitmap, StreamWriter& out)
{
	PNGStripeEncoder encoder;
	status_t status = encoder.Encode(bitmap, fOptions);
	if (status != B_OK)
		return status;

	WriteContext context;
	context.out = &out;
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, OnError,
		OnWarning);
	if (!png)
		return B_NO_MEMORY;
	png_infop info = png_create_info_struct(png);
	if (!info) {
		png_destroy_write_struct(&png, nullptr);
		return B_NO_MEMORY;
	}
	status = WritePNG(png, info, &context, bitmap, encoder);
	png_destroy_write_struct(&png, &info);
	return status != B_OK ? status : out.Status();
}
