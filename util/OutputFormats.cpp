/*
 * Turns a translator roster into a flat list of picture formats and looks one up by name or
 * extension. List stores a single extension per entry, while Find asks the roster again for the
 * full set, so Find needs the roster that the list was made from.
 */
#include "OutputFormats.h"

#include <strings.h>

#include <TranslatorRoster.h>

std::vector<OutputFormat> OutputFormats::List(const BTranslatorRoster* roster)
{
	std::vector<OutputFormat> result;
	translator_id* ids = nullptr;
	int32 count = 0;
	if (roster->GetAllTranslators(&ids, &count) != B_OK)
		count = 0;
	for (int32 i = 0; i < count; i++) {
		const translation_format* formats = nullptr;
		int32 formatCount = 0;
		if (roster->GetOutputFormats(ids[i], &formats, &formatCount) != B_OK || !formats)
			continue;
		// Only the first picture format counts: a translator is one entry.
		for (int32 j = 0; j < formatCount; j++) {
			// An output whose type equals its group is the bitmap stream itself. A translator that
			// lists the stream first and PNG second is therefore entered as PNG.
			if (formats[j].group != B_TRANSLATOR_BITMAP || formats[j].type == B_TRANSLATOR_BITMAP)
				continue;
			OutputFormat format;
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
	// The array of ids belongs to the caller; the format arrays stay the roster's.
	delete[] ids;
	return result;
}

std::vector<OutputFormat> OutputFormats::List()
{
	return List(BTranslatorRoster::Default());
}

// The result points into formats, so it holds only while that vector lives unchanged.
const OutputFormat* OutputFormats::Find(const std::vector<OutputFormat>& formats,
	const char* text, const BTranslatorRoster* roster)
{
	if (!text || !*text)
		return nullptr;
	// Extensions are compared without the dot, so ".png" is looked up as "png"; the name is
	// compared with the text as given.
	const char* bare = text[0] == '.' ? text + 1 : text;
	for (const OutputFormat& format : formats) {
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

const OutputFormat* OutputFormats::Find(const std::vector<OutputFormat>& formats,
	const char* text)
{
	return Find(formats, text, BTranslatorRoster::Default());
}
