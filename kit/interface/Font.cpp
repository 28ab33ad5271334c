/*
 * Describes fonts by family, style, face and size, and measures and shortens text with them. The
 * description is matched to a FontFace only when one is needed; RenderFace keeps the result, and
 * the setters here drop it so that the next use searches again. That cache is shared between
 * threads and guarded by FontFace::Lock(). Measuring without a usable face gives zero instead of
 * failing. The plain, bold and fixed system fonts are static objects that other code reaches
 * through const pointers.
 */
#include "Font.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "FontFace.h"
#include "String.h"

namespace {

// constinit makes the compiler set these up before any code runs, so static constructors elsewhere
// can already copy them.
constinit BFont sPlainFont(BFont::kPlainFont);
constinit BFont sBoldFont(BFont::kBoldFont);
constinit BFont sFixedFont(BFont::kFixedFont);

const char kEllipsis[] = "\xe2\x80\xa6";

// A null source becomes an empty name and a long one is cut. strncpy leaves no terminator when the
// source fills the space, so one is written; the target needs B_FONT_FAMILY_LENGTH + 1 bytes.
void copy_name(char* target, const char* source)
{
	if (!source)
		source = "";
	strncpy(target, source, B_FONT_FAMILY_LENGTH);
	target[B_FONT_FAMILY_LENGTH] = '\0';
}

// Byte offsets of the character starts of text, and its length at the end.
std::vector<int32> char_starts(const char* text, int32 length)
{
	std::vector<int32> starts;
	int32 index = 0;
	while (index < length) {
		starts.push_back(index);
		next_code_point(text, length, &index);
	}
	// The end offset makes one entry more than there are characters: "ab" gives 0, 1, 2 and empty
	// text gives just 0.
	starts.push_back(length);
	return starts;
}

} // namespace

const BFont* be_plain_font = &sPlainFont;
const BFont* be_bold_font = &sBoldFont;
const BFont* be_fixed_font = &sFixedFont;

BFont::BFont()
	: BFont(*be_plain_font)
{
}

BFont::BFont(const BFont& font)
	: fSize(font.fSize)
{
	*this = font;
}

BFont::BFont(const BFont* font)
	: BFont(font ? *font : *be_plain_font)
{
}

BFont& BFont::operator=(const BFont& font)
{
	if (this == &font)
		return *this;
	// RenderFace may be filling the source's cache on another thread, so the copy takes the same
	// lock. Both fonts then share the face already found.
	std::lock_guard<std::recursive_mutex> guard(FontFace::Lock());
	memcpy(fFamily, font.fFamily, sizeof fFamily);
	memcpy(fStyle, font.fStyle, sizeof fStyle);
	fSize = font.fSize;
	fShear = font.fShear;
	fRotation = font.fRotation;
	fSpacing = font.fSpacing;
	fEncoding = font.fEncoding;
	fFace = font.fFace;
	fFlags = font.fFlags;
	fSystem = font.fSystem;
	fFaceCache = font.fFaceCache;
	return *this;
}

BFont::~BFont() = default;

// Fills the cache although const. The lock is recursive because the setters call this while
// holding it. A failed search is not remembered, so the next call tries again. The returned
// pointer keeps the face alive even if a setter drops the cache meanwhile.
std::shared_ptr<FontFace> BFont::RenderFace() const
{
	std::lock_guard<std::recursive_mutex> guard(FontFace::Lock());
	if (!fFaceCache) {
		fFaceCache = FontFace::Find(fFamily, fStyle, (fFace & B_BOLD_FACE) != 0,
			(fFace & B_ITALIC_FACE) != 0, fSystem == kFixedFont && !fFamily[0], fSize, nullptr);
	}
	return fFaceCache;
}

status_t BFont::InitCheck() const
{
	return RenderFace() ? B_OK : B_NO_FONT;
}

// A null family keeps the present one; a null style clears the style name but keeps the face bits.
// The new names stay set even when B_NAME_NOT_FOUND is returned.
status_t BFont::SetFamilyAndStyle(const char* family, const char* style)
{
	std::lock_guard<std::recursive_mutex> guard(FontFace::Lock());
	if (family)
		copy_name(fFamily, family);
	copy_name(fStyle, style);
	if (style && strcasestr(style, "bold"))
		fFace = B_BOLD_FACE;
	else if (style)
		fFace = B_REGULAR_FACE;
	fFaceCache.reset();
	return RenderFace() ? B_OK : B_NAME_NOT_FOUND;
}

status_t BFont::SetFamilyAndFace(const char* family, uint16 face)
{
	std::lock_guard<std::recursive_mutex> guard(FontFace::Lock());
	if (family)
		copy_name(fFamily, family);
	// The face bits take over from the style name, so an old name must not linger and steer the
	// search.
	fStyle[0] = '\0';
	fFace = face;
	fFaceCache.reset();
	return RenderFace() ? B_OK : B_NAME_NOT_FOUND;
}

void BFont::GetFamilyAndStyle(font_family* family, font_style* style) const
{
	std::shared_ptr<FontFace> face = RenderFace();
	if (family) {
		// A name set on this font is reported as it was given; an empty one is filled in from the
		// face found, if there is one.
		const char* name = fFamily[0] || !face ? fFamily : face->Family().c_str();
		snprintf(*family, sizeof(*family), "%s", name);
	}
	if (style) {
		const char* name = fStyle[0] || !face ? fStyle : face->Style().c_str();
		snprintf(*style, sizeof(*style), "%s", name);
	}
}

void BFont::SetSize(float size)
{
	// Written as a negation so that NaN is refused along with zero and negative sizes; the old
	// size then stays.
	if (!(size > 0) || size > 10000)
		return;
	std::lock_guard<std::recursive_mutex> guard(FontFace::Lock());
	fSize = size;
	fFaceCache.reset();
}

void BFont::SetFace(uint16 face)
{
	std::lock_guard<std::recursive_mutex> guard(FontFace::Lock());
	fFace = face;
	fStyle[0] = '\0';
	fFaceCache.reset();
}

void BFont::GetHeight(font_height* height) const
{
	if (!height)
		return;
	std::shared_ptr<FontFace> face = RenderFace();
	if (!face) {
		*height = font_height{0, 0, 0};
		return;
	}
	height->ascent = face->Ascent();
	height->descent = face->Descent();
	height->leading = face->Leading();
}

float BFont::StringWidth(const char* string) const
{
	return string ? StringWidth(string, int32(strlen(string))) : 0;
}

float BFont::StringWidth(const char* string, int32 length) const
{
	if (!string || length <= 0)
		return 0;
	// The length is in bytes and may run past the terminator; measuring stops at whichever comes
	// first.
	int32 real = int32(strnlen(string, size_t(length)));
	std::shared_ptr<FontFace> face = RenderFace();
	return face ? face->Width(string, real) : 0;
}

// Each result buffer needs room for its string plus 4 bytes: three for the ellipsis and one for
// the terminator.
void BFont::GetTruncatedStrings(const char* stringArray[], int32 numStrings, uint32 mode,
	float width, char* resultArray[]) const
{
	if (!stringArray || !resultArray)
		return;
	std::shared_ptr<FontFace> face = RenderFace();
	for (int32 n = 0; n < numStrings; n++) {
		const char* in = stringArray[n] ? stringArray[n] : "";
		char* out = resultArray[n];
		if (!out)
			continue;
		int32 length = int32(strlen(in));
		if (!face || face->Width(in, length) <= width) {
			memcpy(out, in, size_t(length) + 1);
			continue;
		}
		float ellipsis = face->Width(kEllipsis, 3);
		std::vector<int32> starts = char_starts(in, length);
		int32 chars = int32(starts.size()) - 1;
		// Keep `head` characters from the front and `tail` from the back.
		auto fits = [&](int32 head, int32 tail) {
			// With a tail of 0, starts[chars] is the length, so the second part is empty.
			float w = face->Width(in, starts[head]) + ellipsis
				+ face->Width(in + starts[chars - tail], length - starts[chars - tail]);
			return w <= width;
		};
		int32 head = 0;
		int32 tail = 0;
		if (mode == B_TRUNCATE_BEGINNING) {
			while (tail < chars && fits(0, tail + 1))
				tail++;
		} else if (mode == B_TRUNCATE_MIDDLE || mode == B_TRUNCATE_SMART) {
			// Front and back take turns, one character at a time, until neither can grow. If each
			// character and the ellipsis are 10 wide, "abcdefgh" in 45 keeps "ab" and "h", 40 in
			// all.
			for (bool grew = true; grew;) {
				grew = false;
				if (head + tail < chars && fits(head + 1, tail)) {
					head++;
					grew = true;
				}
				if (head + tail < chars && fits(head, tail + 1)) {
					tail++;
					grew = true;
				}
			}
		} else {
			while (head < chars && fits(head + 1, 0))
				head++;
		}
		// Not even the ellipsis fits, so the result is empty instead of too wide.
		if (ellipsis > width) {
			out[0] = '\0';
			continue;
		}
		std::string result(in, size_t(starts[head]));
		result += kEllipsis;
		result.append(in + starts[chars - tail], size_t(length - starts[chars - tail]));
		memcpy(out, result.c_str(), result.size() + 1);
	}
}

void BFont::TruncateString(BString* string, uint32 mode, float width) const
{
	if (!string)
		return;
	const char* in[1] = {string->String()};
	std::vector<char> buffer(size_t(string->Length()) + 4);
	char* out[1] = {buffer.data()};
	GetTruncatedStrings(in, 1, mode, width, out);
	string->SetTo(buffer.data());
}

bool BFont::operator==(const BFont& font) const
{
	// The system font matters only while no family is set, as it does in RenderFace. The cached
	// face is left out because it follows from the rest.
	return strcmp(fFamily, font.fFamily) == 0 && strcmp(fStyle, font.fStyle) == 0
		&& fSize == font.fSize && fShear == font.fShear && fRotation == font.fRotation
		&& fSpacing == font.fSpacing && fEncoding == font.fEncoding && fFace == font.fFace
		&& fFlags == font.fFlags && (fFamily[0] || fSystem == font.fSystem);
}

void BFont::PrintToStream() const
{
	font_family family;
	font_style style;
	GetFamilyAndStyle(&family, &style);
	font_height height;
	GetHeight(&height);
	printf("BFont { %s %s, size %.1f, face 0x%x, ascent %.1f, descent %.1f, leading %.1f }\n",
		family, style, double(fSize), unsigned(fFace), double(height.ascent),
		double(height.descent), double(height.leading));
}

void scale_system_fonts(float scale)
{
	if (!(scale > 0) || scale == 1)
		return;
	const std::pair<BFont*, BFont::system_font> fonts[] = {
		{&sPlainFont, BFont::kPlainFont},
		{&sBoldFont, BFont::kBoldFont},
		{&sFixedFont, BFont::kFixedFont},
	};
	for (const auto& [font, which] : fonts) {
		// Whole pixels, as the faces are set in them.
		font->SetSize(std::round(BFont(which).Size() * scale));
	}
}

status_t check_system_fonts(const char** message)
{
	// Static because the caller gets a pointer into it; the text holds until a later call changes
	// it.
	static std::string why;
	std::shared_ptr<FontFace> face;
	{
		std::lock_guard<std::recursive_mutex> guard(FontFace::Lock());
		face = FontFace::Find("", "", false, false, false, be_plain_font->Size(), &why);
	}
	if (face)
		return B_OK;
	if (message) {
		why = "no usable sans-serif font: " + why
			+ " (install one, for example the Debian package fonts-dejavu-core)";
		*message = why.c_str();
	}
	return B_NO_FONT;
}
