#pragma once
// The image formats a frame can be written in: for each translator of a
// roster, in the roster's order, the first picture format it writes other
// than the kit's own bitmap stream. These are the entries of the window's
// format menu (the first being its default) and the formats cadrelle-split
// takes by name.

#include <string>
#include <vector>

#include <SupportDefs.h>
#include <TranslationDefs.h>

class BTranslatorRoster;

struct OutputFormat {
	translator_id translator = 0;
	uint32 type = 0;
	std::string name;       // as the format menu shows it, "PNG image"
	std::string extension;  // the usual one, without the dot; may be empty
};

class OutputFormats {
public:
	// A roster that cannot list its translators, or a translator that
	// cannot list its formats, contributes nothing.
	static std::vector<OutputFormat> List(const BTranslatorRoster* roster);
	static std::vector<OutputFormat> List();

	// The format whose name, or one of whose extensions (with or without
	// its dot), is text, case ignored; null when none is.
	static const OutputFormat* Find(const std::vector<OutputFormat>& formats, const char* text,
		const BTranslatorRoster* roster);
	static const OutputFormat* Find(const std::vector<OutputFormat>& formats, const char* text);

	OutputFormats() = delete;
};
