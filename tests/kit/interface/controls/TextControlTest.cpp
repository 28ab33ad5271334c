#include <cstring>

#include "ControlsTestSupport.h"
#include "InterfaceDefs.h"
#include "TextControl.h"
#include "TextView.h"

namespace {

constexpr uint32 kFirst = four_char_code("frst");
constexpr uint32 kDigits = four_char_code("digt");

void BuildFields(BView* panel)
{
	BRect row(10, 10, 260, 37);
	panel->AddChild(new BTextControl(row, "first", "Prefix", "", new BMessage(kFirst)));
	auto* digits = new BTextControl(row.OffsetByCopy(0, 30), "digits", "Every x frame", "1",
		new BMessage(kDigits));
	for (uint32 c = 0; c < 256; c++) {
		if (c < '0' || c > '9')
			digits->TextView()->DisallowChar(c);
	}
	panel->AddChild(digits);
}

std::string TextOf(BTextControl* control)
{
	return ControlsTest::Locked(control, [&] { return std::string(control->Text()); });
}

} // namespace

TEST_F(ControlsTest, DigitFieldRefusesAllButDigitsAndKeepsEditingKeys)
{
	RecordingWindow* window = Open(BRect(100, 100, 399, 199), BuildFields);
	auto* digits = Find<BTextControl>(window, "digits");
	// Past the end of the "1": the caret goes after it.
	BRect field = Locked(digits, [&] { return digits->TextView()->Bounds(); });
	Click(digits->TextView(), BPoint(field.right - 2, 5));

	struct Step {
		const char* bytes;
		uint32 modifiers;
		const char* text;   // the field's text afterwards
	} steps[] = {
		{"2", 0, "12"},
		{"a", 0, "12"},
		{"-", 0, "12"},
		{" ", 0, "12"},
		{"+", 0, "12"},
		{"\xC3\xA9", 0, "12"},          // é
		{"\xE2\x82\xAC", 0, "12"},      // €
		{"3", 0, "123"},
		{"\x1c", 0, "123"},             // Left
		{"\x08", 0, "13"},              // Backspace takes the 2
		{"\x1d", 0, "13"},              // Right
		{"\x01", 0, "13"},              // Home
		{"\x7f", 0, "3"},               // Delete takes the 1
		{"9", 0, "93"},
		{"\x04", 0, "93"},              // End
		{"\x1c", B_SHIFT_KEY, "93"},    // Shift+Left selects the 3
		{"7", 0, "97"},                 // typing replaces the selection
		{"\x01", B_SHIFT_KEY, "97"},    // Shift+Home selects all
		{"\x08", 0, ""},
		{"5", 0, "5"},
	};
	for (const Step& step : steps) {
		Key(step.bytes, step.modifiers);
		EXPECT_EQ(TextOf(digits), step.text) << "after key 0x" << std::hex
			<< int(uint8(step.bytes[0]));
	}
	EXPECT_EQ(window->Count(kDigits), 0);
	// Enter still commits in a field that refuses control characters.
	Key("\n");
	EXPECT_EQ(window->Count(kDigits), 1);
	EXPECT_EQ(TextOf(digits), "5");
}

TEST_F(ControlsTest, TextControlSendsOnEnterAndOnLeavingAfterAChange)
{
	RecordingWindow* window = Open(BRect(100, 100, 399, 199), BuildFields);
	auto* first = Find<BTextControl>(window, "first");
	auto* digits = Find<BTextControl>(window, "digits");
	ClickCenter(first->TextView());
	Type("frame_");
	EXPECT_EQ(TextOf(first), "frame_");
	EXPECT_EQ(window->Count(kFirst), 0);
	Key("\n");
	EXPECT_EQ(window->Count(kFirst), 1);

	// Tab without a change: the focus moves on and nothing is sent.
	Key("\t");
	EXPECT_TRUE(Locked(digits, [&] { return digits->TextView()->IsFocus(); }));
	EXPECT_EQ(window->Count(kFirst), 1);
	// Shift+Tab back, change, Tab away: sent once.
	Key("\t", B_SHIFT_KEY);
	EXPECT_TRUE(Locked(first, [&] { return first->TextView()->IsFocus(); }));
	Key("x");
	Key("\t");
	EXPECT_EQ(window->Count(kFirst), 2);
	EXPECT_EQ(window->Count(kDigits), 0);
	// A click into the other field after a change counts as leaving too.
	Key("4");
	ClickCenter(first->TextView());
	EXPECT_EQ(window->Count(kDigits), 1);
	EXPECT_EQ(TextOf(digits), "4");

	// SetText is the program's: nothing is sent, Text gives it back.
	Locked(first, [&] { first->SetText("shot_"); return 0; });
	Key("\t");
	EXPECT_EQ(window->Count(kFirst), 2);
	EXPECT_EQ(TextOf(first), "shot_");
}

TEST_F(ControlsTest, TextFieldSelectsWithMouseAndCopiesThroughClipboard)
{
	RecordingWindow* window = Open(BRect(100, 100, 399, 199), BuildFields);
	auto* first = Find<BTextControl>(window, "first");
	auto* digits = Find<BTextControl>(window, "digits");
	BTextView* view = first->TextView();
	Locked(first, [&] { first->SetText("h\xC3\xA9llo w\xC3\xB6rld"); return 0; });

	// Drag from the left edge into the text: a selection from the start
	// that never ends inside a character.
	HeadlessScreen::MovePointer(ScreenPoint(view, BPoint(0, 5)));
	HeadlessScreen::PressButtons();
	Idle();
	float mid = Locked(view, [&] { return view->StringWidth("h\xC3\xA9ll") + 2; });
	HeadlessScreen::MovePointer(ScreenPoint(view, BPoint(mid, 5)));
	HeadlessScreen::ReleaseButtons();
	Idle();
	int32 start = -1;
	int32 end = -1;
	Locked(view, [&] { view->GetSelection(&start, &end); return 0; });
	EXPECT_EQ(start, 0);
	EXPECT_GE(end, 4);
	EXPECT_LE(end, 6);

	// Select all, copy, and paste into the digits field: only the digits of
	// the pasted text get in.
	Key("a", B_CONTROL_KEY);
	Key("c", B_CONTROL_KEY);
	Locked(first, [&] { first->SetText("a1b2"); return 0; });
	Locked(first, [&] { view->SelectAll(); return 0; });
	Key("c", B_CONTROL_KEY);
	Key("x", B_CONTROL_KEY);
	EXPECT_EQ(TextOf(first), "");
	ClickCenter(digits->TextView());
	Key("a", B_CONTROL_KEY);
	Key("v", B_CONTROL_KEY);
	EXPECT_EQ(TextOf(digits), "12");
	Click(first->TextView(), BPoint(2, 5));
	Key("v", B_CONTROL_KEY);
	EXPECT_EQ(TextOf(first), "a1b2");
}
