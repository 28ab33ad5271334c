#pragma once
// The text of an editable field and its selection, apart from any drawing:
// UTF-8 text, a caret and an anchor that never fall inside a character,
// the characters the field refuses, and the editing a field's keys perform.
// Offsets count bytes, as the text views' do.

#include <set>

#include "String.h"
#include "SupportDefs.h"

class TextBuffer {
public:
	explicit TextBuffer(bool singleLine = true) : fSingleLine(singleLine) {}

	// A one-line buffer takes no line breaks from the user.
	void SetSingleLine(bool singleLine) { fSingleLine = singleLine; }
	bool IsSingleLine() const { return fSingleLine; }

	const char* Text() const { return fText.String(); }
	int32 Length() const { return fText.Length(); }
	const BString& String() const { return fText; }

	// Replaces the whole text; nothing is filtered (the program, not the
	// user, chose it), but broken UTF-8 is mended. The caret goes to the end.
	void SetText(const char* text);

	// The selection runs from the anchor to the caret, in either direction.
	int32 Caret() const { return fCaret; }
	int32 Anchor() const { return fAnchor; }
	int32 SelectionStart() const { return fCaret < fAnchor ? fCaret : fAnchor; }
	int32 SelectionEnd() const { return fCaret < fAnchor ? fAnchor : fCaret; }
	bool HasSelection() const { return fCaret != fAnchor; }
	BString SelectedText() const;
	// Offsets are clamped and moved back to the start of their character.
	void Select(int32 start, int32 end);
	// Anchor at anchor, caret at caret (a selection by dragging).
	void SetCaretAndAnchor(int32 caret, int32 anchor);
	void SelectAll() { Select(0, Length()); }

	// Characters by value: the Unicode code point. Values up to 255 also
	// name the first byte of a character written in several bytes, so that
	// refusing 128 to 255 refuses every character outside ASCII.
	void DisallowChar(uint32 value) { fDisallowed.insert(value); }
	void AllowChar(uint32 value) { fDisallowed.erase(value); }
	bool IsAllowed(uint32 codePoint, uint8 firstByte) const;

	// Caret movement; with extend the anchor stays where it is. Without
	// extend, Left and Right first collapse a selection to its side.
	enum Motion { kLeft, kRight, kWordLeft, kWordRight, kLineStart, kLineEnd,
		kTextStart, kTextEnd };
	void Move(Motion motion, bool extend);

	// Typing and pasting: the text replaces the selection, less every
	// character the field refuses and, in a one-line field, line breaks and
	// other control characters. Returns whether any character was refused;
	// a refused keystroke changes nothing at all (the selection stays).
	bool Insert(const char* text, int32 length);
	bool Insert(const char* text);
	// Backspace and Delete: the selection, or the character before or after
	// the caret. Return whether the text changed.
	bool DeleteBackward();
	bool DeleteForward();
	// Removes the selection; returns whether there was one.
	bool DeleteSelection();

	// Helpers on UTF-8 offsets of the text.
	int32 PreviousCharOffset(int32 offset) const;
	int32 NextCharOffset(int32 offset) const;
	int32 CharStart(int32 offset) const;

private:
	int32 LineStart(int32 offset) const;
	int32 LineEnd(int32 offset) const;

	BString fText;
	int32 fCaret = 0;
	int32 fAnchor = 0;
	bool fSingleLine;
	std::set<uint32> fDisallowed;
};
