// Fonts over FreeType and fontconfig: the system fonts' metrics, widths of
// UTF-8 text, truncation with an ellipsis, letters from other fonts, and
// equality.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <Font.h>
#include <String.h>

#include "FontFace.h"

namespace {

// One character, U+2026, but three bytes in UTF-8; the truncation test cuts off three bytes to
// find the text before it.
const char kEllipsis[] = "\xe2\x80\xa6";

} // namespace

TEST(FontTest, PlainFontIsASansFaceOfDesktopSize)
{
	// Comes first, since the checks after it use the system fonts.
	ASSERT_EQ(check_system_fonts(), B_OK);
	ASSERT_EQ(be_plain_font->InitCheck(), B_OK);
	font_height height;
	be_plain_font->GetHeight(&height);
	EXPECT_GE(height.ascent + height.descent, 13);
	EXPECT_LE(height.ascent + height.descent, 16);
	EXPECT_GT(height.ascent, height.descent);
	EXPECT_GE(height.leading, 0);

	font_family family;
	font_style style;
	be_plain_font->GetFamilyAndStyle(&family, &style);
	EXPECT_GT(strlen(family), 0u);

	// The bold font is wider for the same text, and a different font.
	EXPECT_GT(be_bold_font->StringWidth("Movie File"), be_plain_font->StringWidth("Movie File"));
	EXPECT_NE(*be_bold_font, *be_plain_font);
}

TEST(FontTest, WidthsOfUtf8Text)
{
	const BFont& font = *be_plain_font;
	EXPECT_EQ(font.StringWidth(""), 0);
	// Null counts as an empty string.
	EXPECT_EQ(font.StringWidth(nullptr), 0);
	float a = font.StringWidth("a");
	EXPECT_GT(a, 0);
	// Exact equality works because widths are whole pixels and add up letter by letter.
	EXPECT_EQ(font.StringWidth("aaaa"), 4 * a);
	// A length in bytes counts part of the string.
	EXPECT_EQ(font.StringWidth("aaaa", 2), 2 * a);
	// Two bytes, one letter: about as wide as the letter without its accent.
	float e = font.StringWidth("e");
	float eAcute = font.StringWidth("\xc3\xa9");
	EXPECT_NEAR(eAcute, e, 1);
	// Whole pixels.
	float sentence = font.StringWidth("Every x frame: 0001.png");
	// The cast drops a fraction, so the two are equal only for a whole number.
	EXPECT_EQ(sentence, float(int32(sentence)));

	BFont larger(font);
	larger.SetSize(font.Size() * 2);
	// Rounding to whole pixels happens at both sizes, so doubling is approximate.
	EXPECT_NEAR(larger.StringWidth("Every x frame"), 2 * font.StringWidth("Every x frame"), 3);
	font_height small, big;
	font.GetHeight(&small);
	larger.GetHeight(&big);
	EXPECT_NEAR(big.ascent, 2 * small.ascent, 2);
}

TEST(FontTest, TruncatesAtTheEndWithAnEllipsis)
{
	const BFont& font = *be_plain_font;
	const char* inputs[] = {
		"/home/user/Movies/a rather long name for a holiday movie.mov",
		"short",
		"",
		"\xc3\xa9t\xc3\xa9 \xc3\xa0 la plage, \xc3\xa9pisode deux",
	};
	const int32 count = int32(std::size(inputs));
	// Wide enough for "short" and the empty string, too narrow for the two long inputs.
	const float width = font.StringWidth("/home/user/Movies/a");
	std::vector<std::vector<char>> buffers;
	std::vector<char*> results;
	for (const char* input : inputs) {
		// A cut drops at least one byte, then adds three for the ellipsis and one for the
		// terminator: at most the length plus 3.
		buffers.emplace_back(strlen(input) + 3, '\0');
		// The pointers stay good as buffers grows, because moving an inner vector keeps its
		// storage.
		results.push_back(buffers.back().data());
	}
	font.GetTruncatedStrings(inputs, count, B_TRUNCATE_END, width, results.data());

	std::string cut = results[0];
	EXPECT_LE(font.StringWidth(cut.c_str()), width);
	ASSERT_GE(cut.size(), 3u);
	EXPECT_EQ(cut.substr(cut.size() - 3), kEllipsis);
	// rfind() from position 0 matches at the start or not at all.
	EXPECT_EQ(std::string(inputs[0]).rfind(cut.substr(0, cut.size() - 3), 0), 0u)
		<< "keeps the beginning";
	// At most two wide letters and a pixel of the width may go unused.
	EXPECT_GT(font.StringWidth(cut.c_str()), width - font.StringWidth("MM") - 1)
		<< "keeps as much as fits";
	EXPECT_STREQ(results[1], "short");
	EXPECT_STREQ(results[2], "");
	// A cut never splits a UTF-8 sequence.
	std::string accented = results[3];
	EXPECT_EQ(accented.substr(accented.size() - 3), kEllipsis);
	std::string kept = accented.substr(0, accented.size() - 3);
	ASSERT_EQ(std::string(inputs[3]).rfind(kept, 0), 0u);
	// Bytes 0x80 to 0xbf continue a letter. Cutting "\xc3\xa9" after its first byte would leave
	// 0xa9 here.
	unsigned char next = static_cast<unsigned char>(inputs[3][kept.size()]);
	EXPECT_FALSE(next >= 0x80 && next < 0xc0) << "cut inside a letter";
	EXPECT_LE(font.StringWidth(results[3]), width);

	// Too narrow even for the ellipsis: nothing is left.
	const char* one[] = {"abc"};
	char narrow[8];
	char* out[] = {narrow};
	font.GetTruncatedStrings(one, 1, B_TRUNCATE_END, 1, out);
	EXPECT_LE(font.StringWidth(narrow), 1);
}

TEST(FontTest, EqualityComparesEveryAttribute)
{
	BFont plain(be_plain_font);
	EXPECT_EQ(plain, *be_plain_font);

	struct Case {
		const char* what;
		void (*change)(BFont*);
	};
	// Each change starts from a fresh copy of plain and touches one attribute, so an attribute
	// that == overlooks fails under its own name.
	const Case cases[] = {
		{"size", [](BFont* f) { f->SetSize(f->Size() + 1); }},
		{"face", [](BFont* f) { f->SetFace(B_BOLD_FACE); }},
		{"shear", [](BFont* f) { f->SetShear(70); }},
		{"rotation", [](BFont* f) { f->SetRotation(10); }},
		{"spacing", [](BFont* f) { f->SetSpacing(B_FIXED_SPACING); }},
		{"flags", [](BFont* f) { f->SetFlags(1); }},
	};
	for (const Case& c : cases) {
		BFont changed(plain);
		c.change(&changed);
		EXPECT_NE(changed, plain) << c.what;
		// Copying has to carry the changed attribute along.
		BFont copy = changed;
		EXPECT_EQ(copy, changed) << c.what;
	}
}

// Letters the plain font lacks (Japanese here; Hebrew and Arabic where it
// has none) come from a font that has them: no letter of these paths shows
// the missing-glyph box, each is measured as it is drawn, and a cut path
// keeps whole letters within its width. Drawn left to right.
TEST(FontTest, LettersOutsideThePlainFontComeFromAFontThatHasThem)
{
	const char* paths[] = {
		"/home/user/\xe3\x83\x93\xe3\x83\x87\xe3\x82\xaa/\xe5\xa4\x8f\xe4\xbc\x91\xe3\x81\xbf "
		"2026.mp4",                                                    // ビデオ/夏休み 2026
		"/home/user/\xd7\xa1\xd7\xa8\xd7\x98\xd7\x99\xd7\x9d/\xd7\x97\xd7\x95\xd7\xa4\xd7\xa9"
		"\xd7\x94.mov",                                                // סרטים/חופשה
		"/home/user/\xd8\xa3\xd9\x81\xd9\x84\xd8\xa7\xd9\x85/\xd8\xb9\xd8\xb7\xd9\x84\xd8\xa9"
		".mkv",                                                        // أفلام/عطلة
	};
	const BFont& font = *be_plain_font;
	std::shared_ptr<FontFace> face = font.RenderFace();
	ASSERT_NE(face, nullptr);
	std::lock_guard<std::recursive_mutex> guard(FontFace::Lock());
	// A code point of the private planes that no font has: its box.
	const FontGlyph box = face->Glyph(0x10fffd);
	for (const char* path : paths) {
		SCOPED_TRACE(path);
		const int32 length = int32(strlen(path));
		float sum = 0;
		for (int32 index = 0; index < length;) {
			int32 start = index;
			uint32 c = next_code_point(path, length, &index);
			const FontGlyph& glyph = face->Glyph(c);
			if (c >= 0x80) {
				EXPECT_FALSE(glyph.advance == box.advance && glyph.width == box.width
					&& glyph.rows == box.rows && glyph.coverage == box.coverage)
					<< "U+" << std::hex << c << " shows as the missing-glyph box"
					<< " (install a font that has it, e.g. fonts-ipafont-gothic)";
				EXPECT_GT(glyph.width * glyph.rows, 0) << "U+" << std::hex << c;
			}
			EXPECT_EQ(font.StringWidth(path + start, index - start), float(glyph.advance));
			sum += float(glyph.advance);
		}
		EXPECT_EQ(font.StringWidth(path), sum);

		// Cut to a third of its width, at either end or in the middle.
		for (uint32 mode : {B_TRUNCATE_END, B_TRUNCATE_BEGINNING, B_TRUNCATE_MIDDLE}) {
			BString cut(path);
			float width = std::floor(sum / 3);
			font.TruncateString(&cut, mode, width);
			EXPECT_LE(font.StringWidth(cut.String()), width) << "mode " << mode;
			EXPECT_GT(font.StringWidth(cut.String()), width - 2 * float(font.Size()))
				<< "mode " << mode << ": keeps as much as fits";
			std::string text = cut.String();
			size_t mark = text.find(kEllipsis);
			ASSERT_NE(mark, std::string::npos) << "mode " << mode;
			std::string whole = path;
			std::string head = text.substr(0, mark);
			std::string tail = text.substr(mark + 3);
			EXPECT_EQ(whole.compare(0, head.size(), head), 0) << "mode " << mode;
			EXPECT_EQ(whole.compare(whole.size() - tail.size(), tail.size(), tail), 0)
				<< "mode " << mode;
			auto continuation = [](char c) { return (uint8(c) & 0xc0) == 0x80; };
			EXPECT_FALSE(head.size() < whole.size() && continuation(whole[head.size()]))
				<< "mode " << mode << ": cut inside a letter";
			EXPECT_FALSE(!tail.empty() && continuation(tail[0]))
				<< "mode " << mode << ": cut inside a letter";
		}
	}
	// An ideograph is as wide as the font is high, not the box's width.
	EXPECT_NEAR(font.StringWidth("\xe5\xa4\x8f"), font.Size(), 1);
}
