/*
 * Turns font requests into cached FreeType faces and code points into cached coverage bitmaps.
 * Find asks fontconfig for the best file and hands it to Open, which shares one face among
 * requests that end at the same file, index, size and boldness. Glyph renders on first use and
 * borrows from a face chosen by FallbackFor when its own file lacks the character. The caches and
 * the FreeType library are unguarded in themselves, so callers must hold Lock; Find and Width take
 * it themselves.
 */
#include "FontFace.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

struct FontFace::Native {
	FT_Face face = nullptr;
	// The face stays null when opening failed, so there may be nothing to release.
	~Native()
	{
		if (face)
			FT_Done_Face(face);
	}
};

namespace {

FT_Library sLibrary = nullptr;
// Makes a failed start final: later calls return at once instead of trying again.
bool sLibraryFailed = false;
// Every face found so far, by what it was asked for and by its file; both
// live as long as the process, as glyphs point into them.
std::map<std::string, std::shared_ptr<FontFace>> sByRequest;
std::map<std::string, std::shared_ptr<FontFace>> sByFile;

struct PatternDeleter {
	void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

bool library_ready()
{
	if (sLibrary)
		return true;
	if (sLibraryFailed)
		return false;
	if (FT_Init_FreeType(&sLibrary) != 0 || !FcInit()) {
		sLibraryFailed = true;
		sLibrary = nullptr;
		return false;
	}
	return true;
}

// Gives the first value of a string property, or an empty string when the pattern has none.
std::string pattern_string(FcPattern* pattern, const char* object)
{
	FcChar8* value = nullptr;
	if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value)
		return std::string();
	// The characters belong to the pattern, so they are copied before it is destroyed.
	return reinterpret_cast<const char*>(value);
}

} // namespace

// Recursive, so a thread already holding it to use glyphs can still call Width or Find.
std::recursive_mutex& FontFace::Lock()
{
	static std::recursive_mutex lock;
	return lock;
}

// Defined here because destroying fNative needs the full Native type.
FontFace::~FontFace() = default;

// Expects the lock held and library_ready to have succeeded.
std::shared_ptr<FontFace> FontFace::Open(const std::string& file, int index, float size,
	bool emboldenSynthetic, std::string* why)
{
	char key[64];
	snprintf(key, sizeof key, "#%d@%.2f%s", index, double(size), emboldenSynthetic ? "b" : "");
	std::string fileKey = file + key;
	auto found = sByFile.find(fileKey);
	if (found != sByFile.end())
		return found->second;

	// The constructor is private, which rules out make_shared.
	std::shared_ptr<FontFace> face(new FontFace);
	face->fNative = std::make_unique<Native>();
	if (FT_New_Face(sLibrary, file.c_str(), index, &face->fNative->face) != 0) {
		face->fNative->face = nullptr;
		if (why)
			*why = "cannot open the font file " + file;
		return nullptr;
	}
	FT_Face ft = face->fNative->face;
	FT_UInt pixels = FT_UInt(std::max(1.0f, std::round(size)));
	// A bitmap-only font may refuse the size; its first built-in size is used instead.
	if (FT_Set_Pixel_Sizes(ft, 0, pixels) != 0 && ft->num_fixed_sizes > 0)
		FT_Select_Size(ft, 0);
	face->fFile = file;
	face->fSize = size;
	face->fBold = emboldenSynthetic;
	face->fFamily = ft->family_name ? ft->family_name : "";
	face->fStyle = ft->style_name ? ft->style_name : "";
	// Hinted metrics: whole pixels, as the text is laid out in them.
	face->fAscent = std::ceil(float(ft->size->metrics.ascender) / 64.0f);
	// FreeType metrics are in 64ths of a pixel and the descender is negative below the baseline:
	// -210 becomes 3.28, rounded up to 4.
	face->fDescent = std::ceil(float(-ft->size->metrics.descender) / 64.0f);
	float height = std::ceil(float(ft->size->metrics.height) / 64.0f);
	// Rounding up separately can make ascent plus descent exceed the height, so leading stops at
	// 0.
	face->fLeading = std::max(0.0f, height - face->fAscent - face->fDescent);
	sByFile[fileKey] = face;
	return face;
}

std::shared_ptr<FontFace> FontFace::Find(const char* family, const char* style, bool bold,
	bool italic, bool fixed, float size, std::string* why)
{
	std::lock_guard<std::recursive_mutex> guard(Lock());
	if (!library_ready()) {
		if (why)
			*why = "FreeType or fontconfig could not be initialised";
		return nullptr;
	}
	// Written as a negation so that NaN also falls back to 12.
	if (!(size > 0) || size > 1000)
		size = 12;
	char key[512];
	snprintf(key, sizeof key, "%s|%s|%d%d%d|%.2f", family ? family : "", style ? style : "",
		bold, italic, fixed, double(size));
	auto found = sByRequest.find(key);
	if (found != sByRequest.end())
		return found->second;

	PatternPtr pattern(FcPatternCreate());
	if (!pattern)
		return nullptr;
	const char* wanted = family && *family ? family : (fixed ? "monospace" : "sans-serif");
	FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(wanted));
	// A style name replaces the weight and slant wishes in the pattern.
	if (style && *style) {
		FcPatternAddString(pattern.get(), FC_STYLE, reinterpret_cast<const FcChar8*>(style));
	} else {
		FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
		FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
	}
	FcPatternAddDouble(pattern.get(), FC_PIXEL_SIZE, double(size));
	// Both substitutions must precede the match: they apply the user's configuration and fill in
	// unset properties.
	FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
	FcDefaultSubstitute(pattern.get());
	FcResult result;
	PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
	if (!match) {
		if (why)
			*why = std::string("fontconfig finds no font for \"") + wanted + "\"";
		return nullptr;
	}
	std::string file = pattern_string(match.get(), FC_FILE);
	int index = 0;
	FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
	int weight = FC_WEIGHT_REGULAR;
	FcPatternGetInteger(match.get(), FC_WEIGHT, 0, &weight);
	if (file.empty()) {
		if (why)
			*why = std::string("fontconfig finds no font file for \"") + wanted + "\"";
		return nullptr;
	}
	// Emboldens only when bold was wanted and the matched file is lighter than demibold.
	bool synthetic = bold && weight < FC_WEIGHT_DEMIBOLD;
	std::shared_ptr<FontFace> face = Open(file, index, size, synthetic, why);
	// Failures are not cached, so a later request searches again.
	if (face)
		sByRequest[key] = face;
	return face;
}

FontFace* FontFace::FallbackFor(uint32 codePoint)
{
	auto known = fFallbacks.find(codePoint);
	if (known != fFallbacks.end())
		return known->second;
	FontFace* result = nullptr;
	PatternPtr pattern(FcPatternCreate());
	FcCharSet* chars = FcCharSetCreate();
	if (pattern && chars) {
		FcCharSetAddChar(chars, codePoint);
		FcPatternAddCharSet(pattern.get(), FC_CHARSET, chars);
		FcPatternAddDouble(pattern.get(), FC_PIXEL_SIZE, double(fSize));
		// A bold face's letters from elsewhere are bold too, made so where
		// the font that has them comes in one weight only.
		const bool bold = fBold || (fNative->face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
		FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
		FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
		FcDefaultSubstitute(pattern.get());
		FcResult r;
		PatternPtr match(FcFontMatch(nullptr, pattern.get(), &r));
		FcCharSet* has = nullptr;
		// The match is merely the closest font, so it must be checked for the character.
		if (match && FcPatternGetCharSet(match.get(), FC_CHARSET, 0, &has) == FcResultMatch
			&& FcCharSetHasChar(has, codePoint)) {
			int index = 0;
			FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
			int weight = FC_WEIGHT_REGULAR;
			FcPatternGetInteger(match.get(), FC_WEIGHT, 0, &weight);
			std::string file = pattern_string(match.get(), FC_FILE);
			// Returning the same file could send Glyph back into itself without end.
			if (!file.empty() && file != fFile) {
				std::shared_ptr<FontFace> face = Open(file, index, fSize,
					bold && weight < FC_WEIGHT_DEMIBOLD, nullptr);
				result = face.get();
			}
		}
	}
	if (chars)
		FcCharSetDestroy(chars);
	// A null result is stored too, sparing another search. The raw pointer stays valid because
	// sByFile keeps the face.
	fFallbacks[codePoint] = result;
	return result;
}

const FontGlyph& FontFace::Glyph(uint32 codePoint)
{
	auto found = fGlyphs.find(codePoint);
	if (found != fGlyphs.end())
		return found->second;

	FT_Face ft = fNative->face;
	// A tab borrows the space's glyph but is cached under its own code.
	uint32 rendered = codePoint == '\t' ? ' ' : codePoint;
	FT_UInt index = FT_Get_Char_Index(ft, rendered);
	if (index == 0 && rendered >= 0x20) {
		if (FontFace* other = FallbackFor(rendered)) {
			FontGlyph copy = other->Glyph(rendered);
			return fGlyphs[codePoint] = std::move(copy);
		}
	}
	FontGlyph glyph;
	if (rendered < 0x20 || rendered == 0x7f) {
		// Control characters take no room and show nothing.
		return fGlyphs[codePoint] = glyph;
	}
	if (FT_Load_Glyph(ft, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) == 0) {
		FT_GlyphSlot slot = ft->glyph;
		if (fBold)
			FT_GlyphSlot_Embolden(slot);
		// Rounds 64ths to the nearest pixel, after emboldening, which can widen the advance: 453
		// gives 7, 480 gives 8.
		glyph.advance = int32((slot->advance.x + 32) >> 6);
		if (FT_Render_Glyph(slot, FT_RENDER_MODE_LIGHT) == 0) {
			const FT_Bitmap& bitmap = slot->bitmap;
			glyph.left = slot->bitmap_left;
			glyph.top = slot->bitmap_top;
			glyph.width = int32(bitmap.width);
			glyph.rows = int32(bitmap.rows);
			glyph.coverage.resize(size_t(glyph.width) * size_t(glyph.rows));
			for (int32 y = 0; y < glyph.rows; y++) {
				// Source rows may be padded, so they are stepped by pitch and packed to exactly
				// width bytes.
				const uint8* row = bitmap.buffer + ptrdiff_t(y) * bitmap.pitch;
				for (int32 x = 0; x < glyph.width; x++) {
					uint8 value;
					// One-bit rows hold the leftmost pixel in the high bit: x = 10 tests 0x20 in
					// byte 1.
					if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
						value = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
					else
						value = row[x];
					glyph.coverage[size_t(y) * size_t(glyph.width) + size_t(x)] = value;
				}
			}
		}
	}
	return fGlyphs[codePoint] = std::move(glyph);
}

float FontFace::Width(const char* text, int32 length)
{
	if (!text)
		return 0;
	std::lock_guard<std::recursive_mutex> guard(Lock());
	int32 width = 0;
	int32 index = 0;
	while (index < length)
		width += Glyph(next_code_point(text, length, &index)).advance;
	return float(width);
}

// The caller must ensure that the index is below length, as the first byte is read unchecked.
uint32 next_code_point(const char* text, int32 length, int32* index)
{
	const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
	int32 i = *index;
	unsigned char c = s[i];
	int extra;
	uint32 value;
	if (c < 0x80) {
		*index = i + 1;
		return c;
	} else if ((c & 0xe0) == 0xc0) {
		extra = 1;
		value = c & 0x1f;
	} else if ((c & 0xf0) == 0xe0) {
		extra = 2;
		value = c & 0x0f;
	} else if ((c & 0xf8) == 0xf0) {
		extra = 3;
		value = c & 0x07;
	} else {
		*index = i + 1;
		return 0xfffd;
	}
	// A sequence cut off by the end of the text counts as malformed.
	if (i + extra > length - 1) {
		*index = i + 1;
		return 0xfffd;
	}
	for (int k = 1; k <= extra; k++) {
		// Only the lead byte is skipped, so the offending byte is decoded afresh next time.
		if ((s[i + k] & 0xc0) != 0x80) {
			*index = i + 1;
			return 0xfffd;
		}
		// Each continuation byte adds six bits: c3 a9 starts as 3 and becomes 3 * 64 + 41 = 233,
		// U+00E9.
		value = (value << 6) | (s[i + k] & 0x3f);
	}
	*index = i + extra + 1;
	return value;
}
