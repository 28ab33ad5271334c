#pragma once
// One translator of the roster: what it reads and writes, and the writing.

#include "DataIO.h"
#include "TranslationDefs.h"

class BMessage;

class BTranslator {
public:
	virtual ~BTranslator();

	virtual const char* TranslatorName() const = 0;
	virtual const char* TranslatorInfo() const = 0;
	virtual int32 TranslatorVersion() const = 0;

	// The arrays belong to the translator and live as long as it does.
	virtual const translation_format* InputFormats(int32* count) const = 0;
	virtual const translation_format* OutputFormats(int32* count) const = 0;

	// File-name extensions of an output type, without the dot, the usual one
	// first, ended by a null; null when the type has none.
	virtual const char* const* FileExtensions(uint32 type) const;

	// Reads one item from source and writes it into destination as outType
	// (B_TRANSLATOR_ANY_TYPE lets the translator choose). settings may be
	// null: the translator then uses its defaults.
	virtual status_t Translate(BPositionIO* source, const BMessage* settings,
		uint32 outType, BPositionIO* destination) = 0;
};
