#pragma once
// One font file at one pixel size, opened with FreeType, with the glyphs it
// has rendered so far. Faces are shared by every BFont that resolves to the
// same file, size and face, and live as long as the process.
//
// FreeType is not safe for concurrent use of one face, and windows draw on
// threads of their own, so every face works under one process-wide lock
// (FontFace::Lock).

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "SupportDefs.h"

struct FontGlyph {
	int32 advance = 0;     // whole pixels
	int32 left = 0;        // bitmap offset from the pen
	int32 top = 0;         // bitmap top above the baseline
	int32 width = 0;
	int32 rows = 0;
	std::vector<uint8> coverage;   // width x rows, 0..255
};

class FontFace {
public:
	~FontFace();

	// The face for a family ("" for the system's sans or, with fixed, its
	// monospace), a style name (may be empty), bold/italic wishes and a
	// pixel size; null when fontconfig finds no font file or FreeType cannot
	// open it. *why then says which.
	static std::shared_ptr<FontFace> Find(const char* family, const char* style, bool bold,
		bool italic, bool fixed, float size, std::string* why);

	static std::recursive_mutex& Lock();

	// With Lock() held. The glyph for a code point, from this face or a
	// fallback face that has it; a face without the character gives its
	// missing-glyph box.
	const FontGlyph& Glyph(uint32 codePoint);
	float Ascent() const { return fAscent; }
	float Descent() const { return fDescent; }
	float Leading() const { return fLeading; }
	const std::string& Family() const { return fFamily; }
	const std::string& Style() const { return fStyle; }
	const std::string& File() const { return fFile; }

	// Width of UTF-8 text, in pixels. Takes the lock itself.
	float Width(const char* text, int32 length);

private:
	FontFace() = default;
	static std::shared_ptr<FontFace> Open(const std::string& file, int index, float size,
		bool emboldenSynthetic, std::string* why);
	FontFace* FallbackFor(uint32 codePoint);

	struct Native;
	std::unique_ptr<Native> fNative;
	std::string fFile;
	std::string fFamily;
	std::string fStyle;
	float fSize = 0;
	bool fBold = false;
	float fAscent = 0;
	float fDescent = 0;
	float fLeading = 0;
	std::unordered_map<uint32, FontGlyph> fGlyphs;
	std::unordered_map<uint32, FontFace*> fFallbacks;
};

// Decodes one UTF-8 character at text[*index] (of length bytes), moving the
// index past it; malformed bytes give U+FFFD, one byte at a time.
uint32 next_code_point(const char* text, int32 length, int32* index);
