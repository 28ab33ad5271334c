#include "Button.h"
#include "ControlsTestSupport.h"
#include "InterfaceDefs.h"

namespace {

constexpr uint32 kPressed = four_char_code("prsd");

BButton* AddButton(BView* panel, const char* name, BRect frame, const char* label)
{
	auto* button = new BButton(frame, name, label, new BMessage(kPressed));
	panel->AddChild(button);
	return button;
}

} // namespace

TEST_F(ControlsTest, ButtonSizesItselfToItsLabel)
{
	RecordingWindow* window = Open(BRect(100, 100, 399, 199), [](BView* panel) {
		AddButton(panel, "short", BRect(10, 10, 11, 11), "OK")->ResizeToPreferred();
		AddButton(panel, "long", BRect(10, 50, 11, 51), "A much longer label")->ResizeToPreferred();
	});
	auto* shortButton = Find<BButton>(window, "short");
	auto* longButton = Find<BButton>(window, "long");
	Locked(shortButton, [&] {
		BRect s = shortButton->Frame();
		BRect l = longButton->Frame();
		EXPECT_EQ(s.LeftTop(), BPoint(10, 10)); // keeps its corner
		EXPECT_GT(l.Width(), longButton->StringWidth("A much longer label"));
		EXPECT_GT(s.Width(), shortButton->StringWidth("OK"));
		EXPECT_LT(s.Width(), l.Width());
		font_height fh;
		shortButton->GetFontHeight(&fh);
		EXPECT_GT(s.Height(), fh.ascent + fh.descent);
		EXPECT_EQ(s.Height(), l.Height());
		return 0;
	});
}

TEST_F(ControlsTest, ButtonClickPressFeedbackAndKeys)
{
	RecordingWindow* window = Open(BRect(100, 100, 399, 199), [](BView* panel) {
		AddButton(panel, "doit", BRect(10, 10, 120, 40), "Do It!");
		AddButton(panel, "other", BRect(10, 60, 120, 90), "Other");
	});
	auto* button = Find<BButton>(window, "doit");
	BPoint face(20, 25);
	uint32 released = Pixel(button, face);

	// Pressed: the face darkens while the button is held, and nothing is
	// sent until it is released over the button.
	HeadlessScreen::MovePointer(ScreenPoint(button, face));
	HeadlessScreen::PressButtons();
	Idle();
	EXPECT_NE(Pixel(button, face), released);
	EXPECT_EQ(window->Count(kPressed), 0);
	HeadlessScreen::ReleaseButtons();
	Idle();
	EXPECT_EQ(Pixel(button, face), released);
	EXPECT_EQ(window->Count(kPressed), 1);

	// Released away from the button: no message.
	HeadlessScreen::MovePointer(ScreenPoint(button, face));
	HeadlessScreen::PressButtons();
	Idle();
	HeadlessScreen::MovePointer(ScreenPoint(button, BPoint(200, 25)));
	Idle();
	EXPECT_EQ(Pixel(button, face), released);
	HeadlessScreen::ReleaseButtons();
	Idle();
	EXPECT_EQ(window->Count(kPressed), 1);

	// Space and Enter press the focused button; other keys do not.
	Locked(button, [&] { button->MakeFocus(true); return 0; });
	Idle();
	Key(" ");
	Key("\n");
	Key("x");
	EXPECT_EQ(window->Count(kPressed), 3);

	// The message is a copy, the button keeps its own, and says who sent it.
	std::vector<BMessage> messages = window->Messages();
	void* source = nullptr;
	ASSERT_FALSE(messages.empty());
	EXPECT_EQ(messages.back().FindPointer("source", &source), B_OK);
	EXPECT_EQ(source, button);
	Locked(button, [&] { EXPECT_NE(button->Message(), nullptr); return 0; });

	// Disabled: neither clicks nor keys.
	Locked(button, [&] { button->SetEnabled(false); return 0; });
	ClickCenter(button);
	Key(" ");
	EXPECT_EQ(window->Count(kPressed), 3);
}
