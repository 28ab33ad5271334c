/*
 * Keeps UTF-8 text with a caret and an anchor, both byte offsets, and the selection is what lies
 * between them. Text coming in through SetText and Insert is decoded, and broken bytes become
 * U+FFFD, so the methods here can step through the text by whole characters. Offsets from callers
 * are moved back to a character's start before use. Insertions and deletions act on the selection
 * first and leave caret and anchor together.
 */
#include "TextBuffer.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32 kReplacement = 0xFFFD;

bool IsContinuation(uint8 byte)
{
	return (byte & 0xC0) == 0x80;
}

// Decodes the character at text[0..length); gives its code point and byte
// count, or kReplacement and 1 for a byte that does not start a well-formed
// character (overlong forms, surrogates and values past U+10FFFF included).
uint32 Decode(const uint8* text, int32 length, int32* size)
{
	uint8 lead = text[0];
	*size = 1;
	if (lead < 0x80)
		return lead;
	// The lead byte gives the byte count, the first bits of the value and the smallest value that
	// needs this many bytes. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9; C0 80 gives 0, below the
	// minimum of 0x80, and is refused as overlong.
	int32 need;
	uint32 value;
	uint32 minimum;
	if ((lead & 0xE0) == 0xC0) {
		need = 2; value = lead & 0x1F; minimum = 0x80;
	} else if ((lead & 0xF0) == 0xE0) {
		need = 3; value = lead & 0x0F; minimum = 0x800;
	} else if ((lead & 0xF8) == 0xF0) {
		need = 4; value = lead & 0x07; minimum = 0x10000;
	} else {
		return kReplacement;
	}
	// Must come before the loop, which would otherwise read past the end of a text cut off inside
	// a character.
	if (need > length)
		return kReplacement;
	for (int32 i = 1; i < need; i++) {
		if (!IsContinuation(text[i]))
			return kReplacement;
		value = (value << 6) | (text[i] & 0x3F);
	}
	if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
		return kReplacement;
	*size = need;
	return value;
}

void AppendReplacement(BString& out)
{
	out.Append("\xEF\xBF\xBD", 3);
}

bool IsWordChar(uint8 byte)
{
	// Bytes from 0x80 up count as word characters, so accented letters do not break a word;
	// punctuation outside ASCII counts as part of a word too.
	return byte >= 0x80 || (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z')
		|| (byte >= 'A' && byte <= 'Z') || byte == '_';
}

} // namespace

void TextBuffer::SetText(const char* text)
{
	fText = "";
	if (text != nullptr) {
		const uint8* bytes = reinterpret_cast<const uint8*>(text);
		int32 length = int32(strlen(text));
		for (int32 i = 0; i < length;) {
			int32 size;
			uint32 value = Decode(bytes + i, length - i, &size);
			// The size tells a broken byte from a real U+FFFD, which decodes with size 3. Decoding
			// goes on at the next byte, so a lone E2 82 at the end becomes two replacements. The
			// single-line and disallowed checks of Insert are not applied here.
			if (value == kReplacement && size == 1 && bytes[i] >= 0x80)
				AppendReplacement(fText);
			else
				fText.Append(text + i, size);
			i += size;
		}
	}
	fCaret = fAnchor = Length();
}

BString TextBuffer::SelectedText() const
{
	return BString(Text() + SelectionStart(), SelectionEnd() - SelectionStart());
}

int32 TextBuffer::CharStart(int32 offset) const
{
	offset = std::clamp(offset, int32(0), Length());
	const char* text = Text();
	while (offset > 0 && offset < Length() && IsContinuation(uint8(text[offset])))
		offset--;
	return offset;
}

int32 TextBuffer::PreviousCharOffset(int32 offset) const
{
	offset = CharStart(offset);
	if (offset == 0)
		return 0;
	// One byte back lands on the last byte of the previous character; CharStart then finds its
	// first.
	return CharStart(offset - 1);
}

int32 TextBuffer::NextCharOffset(int32 offset) const
{
	offset = CharStart(offset);
	if (offset >= Length())
		return Length();
	int32 size;
	Decode(reinterpret_cast<const uint8*>(Text()) + offset, Length() - offset, &size);
	return offset + size;
}

void TextBuffer::Select(int32 start, int32 end)
{
	start = CharStart(start);
	end = CharStart(end);
	// The caret ends up at the later offset whichever way round the arguments came;
	// SetCaretAndAnchor keeps the direction instead.
	if (end < start)
		std::swap(start, end);
	fAnchor = start;
	fCaret = end;
}

void TextBuffer::SetCaretAndAnchor(int32 caret, int32 anchor)
{
	fCaret = CharStart(caret);
	fAnchor = CharStart(anchor);
}

// An entry in the set matches either a whole code point or the first byte of a longer character:
// U+00E9, stored as C3 A9, is refused by an entry of 0xE9 or of 0xC3. For ASCII both are the same
// value, so one look is enough.
bool TextBuffer::IsAllowed(uint32 codePoint, uint8 firstByte) const
{
	if (fDisallowed.empty())
		return true;
	if (fDisallowed.count(codePoint) != 0)
		return false;
	return firstByte < 0x80 || fDisallowed.count(firstByte) == 0;
}

int32 TextBuffer::LineStart(int32 offset) const
{
	const char* text = Text();
	while (offset > 0 && text[offset - 1] != '\n')
		offset--;
	return offset;
}

// Stops on the line break, not after it, so the caret stays on its line; LineStart stops just
// after the previous break.
int32 TextBuffer::LineEnd(int32 offset) const
{
	const char* text = Text();
	while (offset < Length() && text[offset] != '\n')
		offset++;
	return offset;
}

void TextBuffer::Move(Motion motion, bool extend)
{
	const char* text = Text();
	int32 caret = fCaret;
	switch (motion) {
		case kLeft:
			// Without extending, the first step left only drops the selection and puts the caret
			// at its start; kRight does the same at its end.
			if (!extend && HasSelection()) {
				caret = SelectionStart();
				break;
			}
			caret = PreviousCharOffset(caret);
			break;
		case kRight:
			if (!extend && HasSelection()) {
				caret = SelectionEnd();
				break;
			}
			caret = NextCharOffset(caret);
			break;
		case kWordLeft:
			// Skips what separates words, then the word itself: in "foo bar" the caret goes from 7
			// to 4 and then to 0. kWordRight mirrors this, from 0 to 3 and then to 7.
			while (caret > 0 && !IsWordChar(uint8(text[caret - 1])))
				caret--;
			while (caret > 0 && IsWordChar(uint8(text[caret - 1])))
				caret--;
			caret = CharStart(caret);
			break;
		case kWordRight:
			while (caret < Length() && !IsWordChar(uint8(text[caret])))
				caret++;
			while (caret < Length() && IsWordChar(uint8(text[caret])))
				caret++;
			caret = CharStart(caret);
			break;
		case kLineStart:
			caret = LineStart(caret);
			break;
		case kLineEnd:
			caret = LineEnd(caret);
			break;
		case kTextStart:
			caret = 0;
			break;
		case kTextEnd:
			caret = Length();
			break;
	}
	fCaret = caret;
	// When extending, the anchor stays behind and the selection grows or shrinks from it.
	if (!extend)
		fAnchor = caret;
}

bool TextBuffer::Insert(const char* text)
{
	return Insert(text, text != nullptr ? int32(strlen(text)) : 0);
}

// Filters the text first and then replaces the selection with what was accepted. The result is
// true when something was refused, not when something was inserted, and both can happen in one
// call.
bool TextBuffer::Insert(const char* text, int32 length)
{
	if (text == nullptr || length <= 0)
		return false;
	const uint8* bytes = reinterpret_cast<const uint8*>(text);
	BString accepted;
	bool refused = false;
	for (int32 i = 0; i < length;) {
		int32 size;
		uint32 value = Decode(bytes + i, length - i, &size);
		bool broken = value == kReplacement && size == 1 && bytes[i] >= 0x80;
		// A broken byte will be stored as EF BF BD, so the check has to see the first byte of
		// that, not the broken one.
		uint8 first = broken ? 0xEF : bytes[i];
		bool control = value < 0x20 || value == 0x7F;
		// Drops the CR of a CR LF pair and lets the next round handle the LF, so the pair gives
		// one line break or one space, not two. A lone CR is refused in text of several lines.
		if (value == '\r' && i + 1 < length && bytes[i + 1] == '\n') {
			i++;
			continue;
		}
		if (control && (fSingleLine || (value != '\n' && value != '\t'))) {
			// Line breaks and tabs pasted into one line become spaces; other
			// control characters are never text.
			if (fSingleLine && (value == '\n' || value == '\r' || value == '\t')
				&& IsAllowed(' ', ' '))
				accepted += ' ';
			else
				refused = true;
		} else if (!IsAllowed(value, first)) {
			refused = true;
		} else if (broken) {
			AppendReplacement(accepted);
		} else {
			accepted.Append(text + i, size);
		}
		i += size;
	}
	// With nothing accepted the selection is kept, so refused input does not delete text.
	if (accepted.IsEmpty())
		return refused;
	// Taken before the text changes, while caret and anchor still describe it. Inserting "X" over
	// bytes 1 to 3 of "abcd" gives "aXd" with the caret at 2.
	int32 start = SelectionStart();
	fText.Remove(start, SelectionEnd() - start);
	fText.Insert(accepted.String(), start);
	fCaret = fAnchor = start + accepted.Length();
	return refused;
}

// The result tells DeleteBackward and DeleteForward whether a selection was removed; if so, they
// take no further character.
bool TextBuffer::DeleteSelection()
{
	if (!HasSelection())
		return false;
	int32 start = SelectionStart();
	fText.Remove(start, SelectionEnd() - start);
	fCaret = fAnchor = start;
	return true;
}

bool TextBuffer::DeleteBackward()
{
	if (DeleteSelection())
		return true;
	if (fCaret == 0)
		return false;
	// Removes the whole character before the caret, all its bytes, so no partial sequence is left
	// behind.
	int32 start = PreviousCharOffset(fCaret);
	fText.Remove(start, fCaret - start);
	fCaret = fAnchor = start;
	return true;
}

bool TextBuffer::DeleteForward()
{
	if (DeleteSelection())
		return true;
	if (fCaret >= Length())
		return false;
	// The caret stays in place, since the text after the removed character moves up to it.
	int32 end = NextCharOffset(fCaret);
	fText.Remove(fCaret, end - fCaret);
	fAnchor = fCaret;
	return true;
}
