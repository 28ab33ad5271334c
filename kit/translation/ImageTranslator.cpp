/*
 * Carries out the steps shared by the picture writers: it advertises the formats, checks the
 * request, loads the source bitmap and sends it to the output. Translate either copies the bitmap
 * out in the kit's own format or hands it to the subclass's Encode. Both routes write through one
 * StreamWriter, whose Finish result reports failed writes.
 */
#include "ImageTranslator.h"

#include <cstdio>

#include "BitmapHeader.h"
#include "BitmapSource.h"
#include "ParallelWork.h"
#include "StreamWriter.h"

namespace {

translation_format MakeFormat(uint32 type, float quality, float capability,
	const char* mime, const char* name)
{
	translation_format format = {};
	format.type = type;
	format.group = B_TRANSLATOR_BITMAP;
	format.quality = quality;
	format.capability = capability;
	snprintf(format.MIME, sizeof(format.MIME), "%s", mime);
	snprintf(format.name, sizeof(format.name), "%s", name);
	return format;
}

translation_format BitmapFormat()
{
	return MakeFormat(B_TRANSLATOR_BITMAP, 0.4f, 0.6f, "image/x-cadrelle-bitmap",
		"Cadrelle bitmap");
}

// The kit's own format out again, header then rows as they are.
status_t WriteBitmapStream(const BitmapSource& bitmap, StreamWriter& out)
{
	TranslatorBitmap header = {};
	header.magic = B_TRANSLATOR_BITMAP;
	// Bounds are inclusive, so a 640 x 480 picture has right 639 and bottom 479.
	header.bounds = BRect(0, 0, float(bitmap.Width() - 1), float(bitmap.Height() - 1));
	header.rowBytes = uint32(bitmap.BytesPerRow());
	header.colors = bitmap.ColorSpace();
	header.dataSize = header.rowBytes * uint32(bitmap.Height());
	uint8 raw[kTranslatorBitmapHeaderSize];
	BitmapHeader::Encode(header, raw);
	out.Write(raw, sizeof(raw));
	// One write covers all rows, padding included: 480 rows of 2560 bytes make 1228800. Write
	// results are not checked here; Translate gets them from Finish.
	out.Write(bitmap.Row(0), header.dataSize);
	return B_OK;
}

} // namespace

// The name, info and extensions pointers are kept, not copied, so they must outlive the
// translator; the format's MIME type and name are copied.
ImageTranslator::ImageTranslator(const char* name, const char* info, int32 version,
	const image_format_info& format)
	: fName(name), fInfo(info), fVersion(version), fExtensions(format.extensions)
{
	fInputs[0] = BitmapFormat();
	fOutputs[0] = BitmapFormat();
	// ImageType() reads its type from this slot, so the order of the outputs matters.
	fOutputs[1] = MakeFormat(format.type, format.quality, format.capability, format.mime,
		format.name);
}

const translation_format* ImageTranslator::InputFormats(int32* count) const
{
	if (count)
		*count = 1;
	return fInputs;
}

const translation_format* ImageTranslator::OutputFormats(int32* count) const
{
	if (count)
		*count = 2;
	return fOutputs;
}

const char* const* ImageTranslator::FileExtensions(uint32 type) const
{
	return type == ImageType() ? fExtensions : nullptr;
}

status_t ImageTranslator::Translate(BPositionIO* source, const BMessage*, uint32 outType,
	BPositionIO* destination)
{
	if (!source || !destination)
		return B_BAD_VALUE;
	if (outType == B_TRANSLATOR_ANY_TYPE)
		outType = ImageType();
	if (outType != ImageType() && outType != B_TRANSLATOR_BITMAP)
		return B_NO_TRANSLATOR;

	BitmapSource bitmap;
	status_t status = bitmap.SetTo(source);
	if (status != B_OK)
		return status;

	StreamWriter out(destination);
	if (out.Status() != B_OK)
		return out.Status();
	{
		// Counts this thread as encoding for the scope only, so that run_in_parallel leaves it a
		// core when it takes helpers.
		translation_internal::EncodingInProgress encoding;
		status = outType == B_TRANSLATOR_BITMAP ? WriteBitmapStream(bitmap, out)
			: Encode(bitmap, out);
	}
	status_t written = out.Finish();
	return status != B_OK ? status : written;
}
