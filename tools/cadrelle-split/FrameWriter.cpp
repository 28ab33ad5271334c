#include "FrameWriter.h"

#include <strings.h>

#include <cerrno>

#include <Bitmap.h>
#include <TranslatorRoster.h>

status_t write_frame_raw(const BBitmap* bitmap, FILE* stream)
{
	const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
	size_t row = size_t(bitmap->PixelWidth()) * 4;
	// Rows without padding go out in one write: a frame row by row is a
	// thousand copies through the stream's buffer.
	if (size_t(bitmap->BytesPerRow()) == row) {
		size_t size = row * size_t(bitmap->PixelHeight());
		if (fwrite(bits, 1, size, stream) != size)
			return errno ? -errno : B_IO_ERROR;
		return B_OK;
	}
	for (int32 y = 0; y < bitmap->PixelHeight(); y++) {
		if (fwrite(bits + size_t(y) * size_t(bitmap->BytesPerRow()), 1, row, stream) != row)
			return errno ? -errno : B_IO_ERROR;
	}
	return B_OK;
}

std::vector<ImageFormat> image_formats()
{
	std::vector<ImageFormat> result;
	BTranslatorRoster* roster = BTranslatorRoster::Default();
	translator_id* ids = nullptr;
	int32 count = 0;
	if (roster->GetAllTranslators(&ids, &count) != B_OK)
		count = 0;
	for (int32 i = 0; i < count; i++) {
		const translation_format* formats = nullptr;
		int32 formatCount = 0;
		if (roster->GetOutputFormats(ids[i], &formats, &formatCount) != B_OK)
			continue;
		for (int32 j = 0; j < formatCount; j++) {
			if (formats[j].group != B_TRANSLATOR_BITMAP || formats[j].type == B_TRANSLATOR_BITMAP)
				continue;
			ImageFormat format;
			format.translator = ids[i];
			format.type = formats[j].type;
			format.name = formats[j].name;
			const char* const* extensions = nullptr;
			if (roster->GetFileExtensions(ids[i], formats[j].type, &extensions) == B_OK
				&& extensions && extensions[0])
				format.extension = extensions[0];
			result.push_back(format);
			break;
		}
	}
	delete[] ids;
	return result;
}

const ImageFormat* find_image_format(const std::vector<ImageFormat>& formats, const char* text)
{
	if (!text || !*text)
		return nullptr;
	const char* bare = text[0] == '.' ? text + 1 : text;
	BTranslatorRoster* roster = BTranslatorRoster::Default();
	for (const ImageFormat& format : formats) {
		if (strcasecmp(format.name.c_str(), text) == 0)
			return &format;
		const char* const* extensions = nullptr;
		if (roster->GetFileExtensions(format.translator, format.type, &extensions) != B_OK
			|| !extensions)
			continue;
		for (; *extensions; extensions++) {
			if (strcasecmp(*extensions, bare) == 0)
				return &format;
		}
	}
	return nullptr;
}
