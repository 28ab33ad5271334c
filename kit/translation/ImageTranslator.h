#pragma once
// The common part of the picture writers: each reads a bitmap and writes it
// either as the kit's bitmap format or as its own image format.

#include "Translator.h"

class BitmapSource;
class StreamWriter;

struct image_format_info {
	uint32 type;
	const char* mime;
	const char* name;           // as a menu shows it: "PNG image"
	float quality;
	float capability;
	const char* const* extensions;
};

class ImageTranslator : public BTranslator {
public:
	ImageTranslator(const char* name, const char* info, int32 version,
		const image_format_info& format);

	const char* TranslatorName() const override { return fName; }
	const char* TranslatorInfo() const override { return fInfo; }
	int32 TranslatorVersion() const override { return fVersion; }
	const translation_format* InputFormats(int32* count) const override;
	const translation_format* OutputFormats(int32* count) const override;
	const char* const* FileExtensions(uint32 type) const override;

	status_t Translate(BPositionIO* source, const BMessage* settings,
		uint32 outType, BPositionIO* destination) override;

	uint32 ImageType() const { return fOutputs[1].type; }

protected:
	// Writes the picture in the translator's own format. The writer
	// remembers the first failed write; an encoder returns its own errors.
	virtual status_t Encode(const BitmapSource& bitmap, StreamWriter& out) = 0;

private:
	const char* fName;
	const char* fInfo;
	int32 fVersion;
	const char* const* fExtensions;
	translation_format fInputs[1];
	translation_format fOutputs[2];
};
