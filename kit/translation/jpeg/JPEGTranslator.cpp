/*
 * Feeds a picture row by row to libjpeg and routes the compressed bytes into a StreamWriter.
 * Encode allocates the row and output buffers, and Compress sets up the library, runs it and tears
 * it down. The library reaches the code here through callbacks: the destination functions pass on
 * full buffers, and OnError leaves a failed run by jumping back to the setjmp in Compress. A write
 * failure takes the same way out, with its status stored in ErrorManager first.
 */
#include "JPEGTranslator.h"

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <new>

#include <jpeglib.h>

#include "BitmapSource.h"
#include "StreamWriter.h"

namespace {

constexpr const char* kExtensions[] = {"jpg", "jpeg", nullptr};
constexpr size_t kChunkSize = 64 * 1024;
// The largest side the format's 16-bit fields and the library accept.
constexpr int32 kMaxSide = JPEG_MAX_DIMENSION;

// base must stay the first member: the callbacks receive a pointer to it and cast that to the
// whole structure.
struct ErrorManager {
	jpeg_error_mgr base;
	jmp_buf jump;
	status_t status;
};

// The library requires that error_exit does not return. status is left as it is, so Compress
// reports B_ERROR for a library error.
[[noreturn]] void OnError(j_common_ptr info)
{
	ErrorManager* errors = reinterpret_cast<ErrorManager*>(info->err);
	longjmp(errors->jump, 1);
}

void OnMessage(j_common_ptr)
{
	// Warnings would go to stderr; a translator stays quiet and reports
	// failures through its status.
}

// base comes first here too, for the same cast from info->dest.
struct Destination {
	jpeg_destination_mgr base;
	StreamWriter* out;
	JOCTET buffer[kChunkSize];
};

void InitDestination(j_compress_ptr info)
{
	Destination* dest = reinterpret_cast<Destination*>(info->dest);
	dest->base.next_output_byte = dest->buffer;
	dest->base.free_in_buffer = kChunkSize;
}

boolean EmptyBuffer(j_compress_ptr info)
{
	Destination* dest = reinterpret_cast<Destination*>(info->dest);
	// The library calls this when the buffer is full and expects all of it to be written, whatever
	// the pointer and free count say.
	dest->out->Write(dest->buffer, kChunkSize);
	if (dest->out->Status() != B_OK) {
		ErrorManager* errors = reinterpret_cast<ErrorManager*>(info->err);
		errors->status = dest->out->Status();
		longjmp(errors->jump, 1);
	}
	dest->base.next_output_byte = dest->buffer;
	dest->base.free_in_buffer = kChunkSize;
	return TRUE;
}

void TermDestination(j_compress_ptr info)
{
	Destination* dest = reinterpret_cast<Destination*>(info->dest);
	// Only the used part is sent: with 65,000 of 65,536 bytes free, 536 go out. A failure here is
	// picked up by Encode through out.Status().
	dest->out->Write(dest->buffer, kChunkSize - dest->base.free_in_buffer);
}

// Kept free of objects with destructors: a library error jumps out of it.
status_t Compress(jpeg_compress_struct* info, ErrorManager* errors, Destination* dest,
	const BitmapSource& bitmap, uint8* row, const JPEGTranslator::Options& options)
{
	info->err = jpeg_std_error(&errors->base);
	errors->base.error_exit = OnError;
	errors->base.output_message = OnMessage;
	errors->status = B_OK;
	// Must come before the first library call that can fail. A jump lands here with a nonzero
	// value, and the compressor is released.
	if (setjmp(errors->jump)) {
		jpeg_destroy_compress(info);
		return errors->status != B_OK ? errors->status : B_ERROR;
	}
	jpeg_create_compress(info);
	dest->base.init_destination = InitDestination;
	dest->base.empty_output_buffer = EmptyBuffer;
	dest->base.term_destination = TermDestination;
	// Set after jpeg_create_compress, which clears the structure except for a few fields such as
	// err.
	info->dest = &dest->base;

	info->image_width = JDIMENSION(bitmap.Width());
	info->image_height = JDIMENSION(bitmap.Height());
	// Rows already stored as BGRX go to the library without conversion; others pass through the
	// row buffer as RGB.
	const bool direct = bitmap.IsBGRX();
	info->input_components = direct ? 4 : 3;
	info->in_color_space = direct ? JCS_EXT_BGRX : JCS_RGB;
	// Needs in_color_space to be set, and fills in the defaults that the lines below override,
	// sampling factors included.
	jpeg_set_defaults(info);
	jpeg_set_quality(info, options.quality, TRUE);
	info->optimize_coding = options.optimizeCoding ? TRUE : FALSE;
	info->dct_method = JDCT_ISLOW;
	// A factor of 2 for luma against 1 for the colour components makes each 2 by 2 block of pixels
	// share one pair of colour samples.
	const int chroma = options.halfChroma ? 2 : 1;
	info->comp_info[0].h_samp_factor = chroma;
	info->comp_info[0].v_samp_factor = chroma;
	info->comp_info[1].h_samp_factor = 1;
	info->comp_info[1].v_samp_factor = 1;
	info->comp_info[2].h_samp_factor = 1;
	info->comp_info[2].v_samp_factor = 1;

	jpeg_start_compress(info, TRUE);
	while (info->next_scanline < info->image_height) {
		int32 y = int32(info->next_scanline);
		JSAMPROW rows[1];
		if (direct)
			rows[0] = const_cast<JSAMPROW>(bitmap.Row(y));
		else {
			bitmap.RowToRGB(y, row);
			rows[0] = row;
		}
		jpeg_write_scanlines(info, rows, 1);
	}
	jpeg_finish_compress(info);
	jpeg_destroy_compress(info);
	return B_OK;
}

} // namespace

JPEGTranslator::JPEGTranslator()
	: JPEGTranslator(Options())
{
}

JPEGTranslator::JPEGTranslator(const Options& options)
	: ImageTranslator("JPEG images", "Writes baseline JPEG through libjpeg-turbo.", 100,
		  {B_JPEG_FORMAT, "image/jpeg", "JPEG image", 0.6f, 0.6f, kExtensions}),
	  fOptions(options)
{
}

status_t JPEGTranslator::Encode(const BitmapSource& bitmap, StreamWriter& out)
{
	if (bitmap.Width() > kMaxSide || bitmap.Height() > kMaxSide)
		return B_NOT_SUPPORTED;
	// Both buffers are owned here, outside the function the error jump returns to, so they are
	// freed on failure as well.
	std::unique_ptr<uint8[]> row(new (std::nothrow) uint8[size_t(bitmap.Width()) * 3]);
	std::unique_ptr<Destination> dest(new (std::nothrow) Destination);
	if (!row || !dest)
		return B_NO_MEMORY;
	dest->out = &out;
	jpeg_compress_struct info;
	ErrorManager errors;
	status_t status = Compress(&info, &errors, dest.get(), bitmap, row.get(), fOptions);
	return status != B_OK ? status : out.Status();
}
