#pragma once
// The translators a program can use, each under a roster-wide id. The
// default roster holds the kit's picture writers, in this order: PNG, JPEG,
// WebP, TIFF, BMP, Targa, PPM and QOI.

#include <memory>
#include <vector>

#include "DataIO.h"
#include "TranslationDefs.h"

class BMessage;
class BTranslator;

class BTranslatorRoster {
public:
	BTranslatorRoster();
	~BTranslatorRoster();

	BTranslatorRoster(const BTranslatorRoster&) = delete;
	BTranslatorRoster& operator=(const BTranslatorRoster&) = delete;

	// The program's shared roster, made on first use and never deleted by
	// its callers.
	static BTranslatorRoster* Default();

	// Takes ownership of translator; its id is given back in id when that is
	// not null.
	status_t AddTranslator(BTranslator* translator, translator_id* id = nullptr);

	// All translators' ids in roster order, in a new array that the caller
	// frees with delete[] (null when there are none).
	status_t GetAllTranslators(translator_id** ids, int32* count) const;
	status_t GetTranslatorInfo(translator_id id, const char** name, const char** info,
		int32* version) const;
	// The arrays belong to the roster.
	status_t GetInputFormats(translator_id id, const translation_format** formats,
		int32* count) const;
	status_t GetOutputFormats(translator_id id, const translation_format** formats,
		int32* count) const;
	// File-name extensions of one output format, without the dot, the usual
	// one first, ended by a null.
	status_t GetFileExtensions(translator_id id, uint32 type,
		const char* const** extensions) const;

	// Has translator id read source and write it into destination as
	// wantOutType. ioExtension may be null for the translator's defaults.
	// B_NO_TRANSLATOR for an unknown id, a type it does not write or a
	// source it cannot read; the destination's error when writing fails.
	status_t Translate(translator_id id, BPositionIO* source, const BMessage* ioExtension,
		BPositionIO* destination, uint32 wantOutType);

private:
	BTranslator* TranslatorFor(translator_id id) const;

	std::vector<std::unique_ptr<BTranslator>> fTranslators;
};
