/*
 * Keeps a list of translators and forwards requests to the one an id names. An id is the
 * translator's place in fTranslators plus one, and since entries are only ever appended, an id
 * stays valid for the roster's life. The public calls check their pointers, look the translator up
 * through TranslatorFor and then ask it directly.
 */
#include "TranslatorRoster.h"

#include <new>

#include "Translator.h"
#include "bmp/BMPTranslator.h"
#include "jpeg/JPEGTranslator.h"
#include "png/PNGTranslator.h"
#include "ppm/PPMTranslator.h"
#include "qoi/QOITranslator.h"
#include "targa/TargaTranslator.h"
#include "tiff/TIFFTranslator.h"
#include "webp/WebPTranslator.h"

BTranslatorRoster::BTranslatorRoster() = default;
// Defined here, where BTranslator is a complete type, because destroying the vector deletes the
// translators.
BTranslatorRoster::~BTranslatorRoster() = default;

BTranslatorRoster* BTranslatorRoster::Default()
{
	// Built once, thread-safely, and kept for the program's life: callers
	// hold no reference that could outlive it.
	static BTranslatorRoster* roster = [] {
		// The order of these calls fixes the ids: PNG gets 1, JPEG 2, and so on to QOI with 8.
		auto* made = new BTranslatorRoster;
		made->AddTranslator(new PNGTranslator);
		made->AddTranslator(new JPEGTranslator);
		made->AddTranslator(new WebPTranslator);
		made->AddTranslator(new TIFFTranslator);
		made->AddTranslator(new BMPTranslator);
		made->AddTranslator(new TargaTranslator);
		made->AddTranslator(new PPMTranslator);
		made->AddTranslator(new QOITranslator);
		return made;
	}();
	return roster;
}

status_t BTranslatorRoster::AddTranslator(BTranslator* translator, translator_id* id)
{
	if (!translator)
		return B_BAD_VALUE;
	fTranslators.emplace_back(translator);
	// The size after appending is the new id, so the first translator gets 1.
	if (id)
		*id = translator_id(fTranslators.size());
	return B_OK;
}

BTranslator* BTranslatorRoster::TranslatorFor(translator_id id) const
{
	// Rejecting 0 matters as much as the upper limit, since id - 1 would wrap around to a huge
	// index.
	if (id == 0 || id > fTranslators.size())
		return nullptr;
	return fTranslators[id - 1].get();
}

status_t BTranslatorRoster::GetAllTranslators(translator_id** ids, int32* count) const
{
	if (!ids || !count)
		return B_BAD_VALUE;
	*ids = nullptr;
	*count = 0;
	// An empty roster is a success with a null list and a count of 0, both set above.
	if (fTranslators.empty())
		return B_OK;
	translator_id* list = new (std::nothrow) translator_id[fTranslators.size()];
	if (!list)
		return B_NO_MEMORY;
	for (size_t i = 0; i < fTranslators.size(); i++)
		list[i] = translator_id(i + 1);
	*ids = list;
	*count = int32(fTranslators.size());
	return B_OK;
}

status_t BTranslatorRoster::GetTranslatorInfo(translator_id id, const char** name,
	const char** info, int32* version) const
{
	BTranslator* translator = TranslatorFor(id);
	if (!translator)
		return B_NO_TRANSLATOR;
	// Each result is optional; a null pointer skips it.
	if (name)
		*name = translator->TranslatorName();
	if (info)
		*info = translator->TranslatorInfo();
	if (version)
		*version = translator->TranslatorVersion();
	return B_OK;
}

// The array handed back is the translator's own, so the caller must not free it.
status_t BTranslatorRoster::GetInputFormats(translator_id id,
	const translation_format** formats, int32* count) const
{
	if (!formats || !count)
		return B_BAD_VALUE;
	BTranslator* translator = TranslatorFor(id);
	if (!translator)
		return B_NO_TRANSLATOR;
	*formats = translator->InputFormats(count);
	return B_OK;
}

status_t BTranslatorRoster::GetOutputFormats(translator_id id,
	const translation_format** formats, int32* count) const
{
	if (!formats || !count)
		return B_BAD_VALUE;
	BTranslator* translator = TranslatorFor(id);
	if (!translator)
		return B_NO_TRANSLATOR;
	*formats = translator->OutputFormats(count);
	return B_OK;
}

status_t BTranslatorRoster::GetFileExtensions(translator_id id, uint32 type,
	const char* const** extensions) const
{
	if (!extensions)
		return B_BAD_VALUE;
	BTranslator* translator = TranslatorFor(id);
	if (!translator)
		return B_NO_TRANSLATOR;
	*extensions = translator->FileExtensions(type);
	// A known translator without extensions for this type gives B_NAME_NOT_FOUND and leaves a null
	// in extensions.
	return *extensions ? B_OK : B_NAME_NOT_FOUND;
}

status_t BTranslatorRoster::Translate(translator_id id, BPositionIO* source,
	const BMessage* ioExtension, BPositionIO* destination, uint32 wantOutType)
{
	if (!source || !destination)
		return B_BAD_VALUE;
	BTranslator* translator = TranslatorFor(id);
	if (!translator)
		return B_NO_TRANSLATOR;
	// The type is passed on unchecked; the translator itself decides whether it can write it.
	return translator->Translate(source, ioExtension, wantOutType, destination);
}
