#pragma once
// A font: family, style, size and face, over FreeType, found through
// fontconfig. Widths and heights are in pixels at the font's size; widths
// are whole pixels, so text drawn at a width fits that width exactly.

#include <memory>

#include "SupportDefs.h"

class BString;
class FontFace;

#define B_FONT_FAMILY_LENGTH 63
#define B_FONT_STYLE_LENGTH 63
typedef char font_family[B_FONT_FAMILY_LENGTH + 1];
typedef char font_style[B_FONT_STYLE_LENGTH + 1];

struct font_height {
	float ascent;
	float descent;
	float leading;
};

enum : uint32 {
	B_FONT_FAMILY_AND_STYLE = 0x00000001,
	B_FONT_SIZE = 0x00000002,
	B_FONT_SHEAR = 0x00000004,
	B_FONT_ROTATION = 0x00000008,
	B_FONT_SPACING = 0x00000010,
	B_FONT_ENCODING = 0x00000020,
	B_FONT_FACE = 0x00000040,
	B_FONT_FLAGS = 0x00000080,
	B_FONT_ALL = 0x000000FF,
};

enum : uint16 {
	B_ITALIC_FACE = 0x0001,
	B_UNDERSCORE_FACE = 0x0002,
	B_NEGATIVE_FACE = 0x0004,
	B_OUTLINED_FACE = 0x0008,
	B_STRIKEOUT_FACE = 0x0010,
	B_BOLD_FACE = 0x0020,
	B_REGULAR_FACE = 0x0040,
};

enum : uint32 {
	B_TRUNCATE_END = 0,
	B_TRUNCATE_BEGINNING = 1,
	B_TRUNCATE_MIDDLE = 2,
	B_TRUNCATE_SMART = 3,
};

enum : uint8 {
	B_CHAR_SPACING = 0,
	B_STRING_SPACING = 1,
	B_BITMAP_SPACING = 2,
	B_FIXED_SPACING = 3,
};

enum : uint8 {
	B_UNICODE_UTF8 = 0,
};

class BFont {
public:
	// The plain font.
	BFont();
	BFont(const BFont& font);
	BFont(const BFont* font);
	BFont& operator=(const BFont& font);
	~BFont();

	// B_OK, or B_NO_FONT when no usable font file was found for it.
	status_t InitCheck() const;

	status_t SetFamilyAndStyle(const char* family, const char* style);
	status_t SetFamilyAndFace(const char* family, uint16 face);
	void GetFamilyAndStyle(font_family* family, font_style* style) const;
	void SetSize(float size);
	float Size() const { return fSize; }
	void SetFace(uint16 face);
	uint16 Face() const { return fFace; }
	void SetShear(float shear) { fShear = shear; }
	float Shear() const { return fShear; }
	void SetRotation(float rotation) { fRotation = rotation; }
	float Rotation() const { return fRotation; }
	void SetSpacing(uint8 spacing) { fSpacing = spacing; }
	uint8 Spacing() const { return fSpacing; }
	void SetEncoding(uint8 encoding) { fEncoding = encoding; }
	uint8 Encoding() const { return fEncoding; }
	void SetFlags(uint32 flags) { fFlags = flags; }
	uint32 Flags() const { return fFlags; }

	void GetHeight(font_height* height) const;
	// Width of UTF-8 text; length in bytes (the whole string by default).
	float StringWidth(const char* string) const;
	float StringWidth(const char* string, int32 length) const;
	// Fits each input into width pixels, cutting it as mode says and
	// marking the cut with an ellipsis. Each result buffer must hold the
	// input's length + 3 bytes.
	void GetTruncatedStrings(const char* stringArray[], int32 numStrings, uint32 mode,
		float width, char* resultArray[]) const;
	void TruncateString(BString* string, uint32 mode, float width) const;

	// Compares every attribute.
	bool operator==(const BFont& font) const;
	bool operator!=(const BFont& font) const { return !(*this == font); }

	void PrintToStream() const;

	// The face that renders this font, found on first use; null when none.
	// Kit-internal.
	std::shared_ptr<FontFace> RenderFace() const;

	// The system fonts are built before any code runs.
	enum system_font { kPlainFont, kBoldFont, kFixedFont };
	constexpr explicit BFont(system_font which)
		: fFamily{}, fStyle{}, fSize(which == kFixedFont ? 12.0f : 12.0f),
		  fFace(which == kBoldFont ? uint16(B_BOLD_FACE) : uint16(B_REGULAR_FACE)),
		  fSystem(which)
	{
	}

private:
	// An empty family stands for the system's own choice (sans, or mono
	// for the fixed font), found through fontconfig.
	char fFamily[B_FONT_FAMILY_LENGTH + 1];
	char fStyle[B_FONT_STYLE_LENGTH + 1];
	float fSize;
	float fShear = 90;
	float fRotation = 0;
	uint8 fSpacing = B_BITMAP_SPACING;
	uint8 fEncoding = B_UNICODE_UTF8;
	uint16 fFace = B_REGULAR_FACE;
	uint32 fFlags = 0;
	system_font fSystem = kPlainFont;
	mutable std::shared_ptr<FontFace> fFaceCache;
};

// The system's fonts, set up on first use of the interface kit.
extern const BFont* be_plain_font;
extern const BFont* be_bold_font;
extern const BFont* be_fixed_font;

// Sizes the system fonts for a desktop that wants its text this many times
// its 96-dpi size; once, before the first window is made. Kit-internal.
void scale_system_fonts(float scale);

// B_OK when the plain font exists; otherwise B_NO_FONT, and message (if
// given) says what is missing, in one line.
status_t check_system_fonts(const char** message = nullptr);
