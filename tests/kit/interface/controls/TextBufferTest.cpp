/*
 * Checks the editing model behind text fields without a window: filtering, selection, caret steps
 * and the mending of inserted text. Positions are byte offsets into UTF-8, yet caret and selection
 * ends rest only on character boundaries. The return values run in opposite senses: Insert gives
 * true when it refused something, while the delete methods give true when they removed something.
 * Steps within a test build on each other, so changing one shifts the offsets expected after it.
 */
#include <gtest/gtest.h>

#include <string>

#include "TextBuffer.h"

namespace {

// A field that refuses every byte value but the ten digits, as the option
// fields of the main window do.
TextBuffer DigitsOnly(const char* text)
{
	TextBuffer buffer;
	for (uint32 c = 0; c <= 255; c++) {
		if (c < '0' || c > '9')
			buffer.DisallowChar(c);
	}
	// The filter is set before the text, so it is already in force when the field gets its first
	// content.
	buffer.SetText(text);
	return buffer;
}

} // namespace

TEST(TextBuffer, DigitsOnlyFieldRefusesEverythingButDigits)
{
	struct Case {
		const char* typed;
		// True as soon as one character is dropped, even if others get in: "7a8" counts as refused
		// although 7 and 8 are added.
		bool refused;
		const char* result;
	} cases[] = {
		{"5", false, "125"},
		{"a", true, "12"},
		{"-", true, "12"},
		{" ", true, "12"},
		{"+", true, "12"},
		{"\t", true, "12"},
		{"\x7f", true, "12"},
		{"\xC3\xA9", true, "12"},      // é
		{"\xE2\x82\xAC", true, "12"},  // € (code point above 255)
		{"\xF0\x9F\x98\x80", true, "12"},
		{"\xFF", true, "12"},          // not UTF-8 at all
		{"7a8", true, "1278"},          // a paste keeps the digits
	};
	for (const Case& c : cases) {
		TextBuffer field = DigitsOnly("12");
		EXPECT_EQ(field.Insert(c.typed), c.refused) << c.typed;
		EXPECT_STREQ(field.Text(), c.result) << c.typed;
	}
}

TEST(TextBuffer, RefusedKeyLeavesSelection)
{
	TextBuffer field = DigitsOnly("1234");
	field.Select(1, 3);
	EXPECT_TRUE(field.Insert("x"));
	EXPECT_STREQ(field.Text(), "1234");
	EXPECT_EQ(field.SelectionStart(), 1);
	EXPECT_EQ(field.SelectionEnd(), 3);
	// An accepted key replaces the selected "23", giving "194" with the caret behind the 9, at 2.
	EXPECT_FALSE(field.Insert("9"));
	EXPECT_STREQ(field.Text(), "194");
	EXPECT_EQ(field.Caret(), 2);
}

TEST(TextBuffer, EditingKeysWorkInFilteredField)
{
	TextBuffer field = DigitsOnly("1234");
	// From the end, 4, to 3, between the 3 and the 4, so each delete key has one digit to take.
	field.Move(TextBuffer::kLeft, false);
	EXPECT_TRUE(field.DeleteBackward());      // Backspace takes the 3
	EXPECT_STREQ(field.Text(), "124");
	EXPECT_TRUE(field.DeleteForward());       // Delete takes the 4
	EXPECT_STREQ(field.Text(), "12");
	EXPECT_FALSE(field.DeleteForward());
	field.Move(TextBuffer::kLineStart, false);
	EXPECT_EQ(field.Caret(), 0);
	EXPECT_FALSE(field.DeleteBackward());
	field.Move(TextBuffer::kLineEnd, true);
	EXPECT_EQ(field.SelectedText(), "12");
	EXPECT_TRUE(field.DeleteBackward());
	EXPECT_STREQ(field.Text(), "");
}

TEST(TextBuffer, CaretStepsOverWholeCharacters)
{
	TextBuffer field;
	// Characters start at bytes 0, 1, 3 and 6. The literal is split before the b because b is a
	// hex digit and would otherwise join the escape \xAC.
	field.SetText("a\xC3\xA9\xE2\x82\xAC" "b"); // a é € b
	EXPECT_EQ(field.Length(), 7);
	EXPECT_EQ(field.Caret(), 7);
	field.Move(TextBuffer::kLeft, false);
	EXPECT_EQ(field.Caret(), 6);
	field.Move(TextBuffer::kLeft, false);
	EXPECT_EQ(field.Caret(), 3);
	field.Move(TextBuffer::kLeft, true);
	EXPECT_EQ(field.Caret(), 1);
	EXPECT_EQ(field.Anchor(), 3);
	EXPECT_EQ(field.SelectedText(), "\xC3\xA9");
	field.Move(TextBuffer::kRight, false); // collapses to the selection's end
	EXPECT_EQ(field.Caret(), 3);
	EXPECT_FALSE(field.HasSelection());
	EXPECT_TRUE(field.DeleteBackward());
	EXPECT_STREQ(field.Text(), "a\xE2\x82\xAC" "b");
	// The € now covers bytes 1 to 3, so both 2 and 3 fall back to 1 and the selection comes out
	// empty.
	field.Select(2, 3); // inside the €: moved back to its start
	EXPECT_EQ(field.SelectionStart(), 1);
	EXPECT_EQ(field.SelectionEnd(), 1);
	field.SetCaretAndAnchor(4, 0);
	EXPECT_EQ(field.SelectedText(), "a\xE2\x82\xAC");
}

TEST(TextBuffer, ShiftArrowsExtendBothWays)
{
	TextBuffer field;
	field.SetText("hello world");
	// The anchor stays at 5 throughout while the caret goes to 7, 4, 0 and 11. The selection is
	// whatever lies between, whichever side the caret is on.
	field.Select(5, 5);
	field.Move(TextBuffer::kRight, true);
	field.Move(TextBuffer::kRight, true);
	EXPECT_EQ(field.SelectedText(), " w");
	field.Move(TextBuffer::kLeft, true);
	field.Move(TextBuffer::kLeft, true);
	field.Move(TextBuffer::kLeft, true);
	EXPECT_EQ(field.SelectedText(), "o");
	EXPECT_EQ(field.Caret(), 4);
	field.Move(TextBuffer::kWordLeft, true);
	EXPECT_EQ(field.SelectedText(), "hello");
	field.Move(TextBuffer::kTextEnd, true);
	EXPECT_EQ(field.SelectedText(), " world");
	field.SelectAll();
	EXPECT_FALSE(field.Insert("x"));
	EXPECT_STREQ(field.Text(), "x");
	EXPECT_FALSE(field.HasSelection());
}

TEST(TextBuffer, PasteIntoOneLineFieldMendsText)
{
	TextBuffer field;
	field.SetText("ab");
	field.Select(1, 1);
	// The pair \r\n becomes one space, not two, and the tab another.
	EXPECT_FALSE(field.Insert("1\r\n2\t3"));
	EXPECT_STREQ(field.Text(), "a1 2 3b");
	EXPECT_TRUE(field.Insert("\x01"));
	EXPECT_STREQ(field.Text(), "a1 2 3b");
	// Only the broken byte is replaced; the bracket after it is kept as a character of its own.
	field.SetText("x\xC3(y"); // broken sequence: shown as U+FFFD
	EXPECT_STREQ(field.Text(), "x\xEF\xBF\xBD(y");

	TextBuffer lines(false);
	lines.SetText("one");
	EXPECT_FALSE(lines.Insert("\ntwo"));
	EXPECT_STREQ(lines.Text(), "one\ntwo");
	lines.Move(TextBuffer::kLineStart, false);
	EXPECT_EQ(lines.Caret(), 4);
	// From 4, just behind the line break, to 3, the end of the first line; a line start from there
	// selects "one".
	lines.Move(TextBuffer::kLeft, false);
	lines.Move(TextBuffer::kLineStart, true);
	EXPECT_EQ(lines.SelectedText(), "one");
}
