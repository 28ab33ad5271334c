// The main window worked from the keyboard: Tab reaches every control in
// order, the one that has the keys shows it and no other does, and the
// desktop's shortcuts close the window as the platform's do.

#include <Font.h>
#include <ScrollView.h>

#include "WindowTestSupport.h"

namespace {

using namespace window_test;

constexpr uint32 kFocusColour = 0x0000e5;

class MainWindowKeyboard : public MainWindowTest {
protected:
	BView* Focus()
	{
		BView* focus = nullptr;
		Locked(fWindow, [&] { focus = fWindow->CurrentFocus(); });
		return focus;
	}

	// Where the focus colour shows in the window, as a box around it;
	// invalid when it shows nowhere.
	BRect FocusMarks()
	{
		std::vector<uint32> pixels;
		int32 width = 0;
		int32 height = 0;
		BRect marks(0, 0, -1, -1);
		if (!HeadlessScreen::ReadPixels(fWindow->ServerToken(), &pixels, &width, &height))
			return marks;
		for (int32 y = 0; y < height; y++) {
			for (int32 x = 0; x < width; x++) {
				if ((pixels[size_t(y) * size_t(width) + size_t(x)] & 0xffffff) != kFocusColour)
					continue;
				BRect dot(x, y, x, y);
				marks = marks.IsValid() ? marks | dot : dot;
			}
		}
		return marks;
	}

	// The frame that shows a view's focus, in the window: the view's own,
	// the scroll view's around a list, the field's around a text input.
	BRect MarkedFrame(BView* view)
	{
		BRect frame;
		Locked(fWindow, [&] {
			BView* shown = view;
			if (dynamic_cast<BScrollView*>(view->Parent()) != nullptr
				|| dynamic_cast<BTextControl*>(view->Parent()) != nullptr)
				shown = view->Parent();
			frame = shown->ConvertToWindow(shown->Bounds());
		});
		return frame;
	}
};

// Every stop of the work column and the option column, in the order Tab
// takes them and back again with Shift+Tab; each shows the focus colour
// inside its own frame and nowhere else, the empty field its caret.
TEST_F(MainWindowKeyboard, EveryTabStopShowsTheFocusAndOnlyThere)
{
	Open();
	Widen(405, 360);
	struct Stop {
		const char* name;     // the view that gets the keys
		const char* control;  // the control it belongs to
	};
	const Stop stops[] = {
		{"file", "video_view"},
		{"file", "dir_view"},
		{"list", "list"},
		{"doit", "doit"},
		{"MenuField", "MenuField"},
		{"_input_", "prefix"},
		{"_input_", "suffix"},
		{"_input_", "initial_number"},
		{"_input_", "every"},
	};
	EXPECT_FALSE(FocusMarks().IsValid()) << "a focus shows before any key";
	auto check = [&](const Stop& stop, const char* how) {
		BView* focus = Focus();
		ASSERT_NE(focus, nullptr) << how << " to " << stop.control;
		BView* control = nullptr;
		Locked(fWindow, [&] {
			control = focus;
			while (control != nullptr && strcmp(control->Name(), stop.control) != 0)
				control = control->Parent();
		});
		ASSERT_NE(control, nullptr) << how << ": the keys went to " << focus->Name()
			<< ", not into " << stop.control;
		EXPECT_STREQ(focus->Name(), stop.name);
		BRect frame = MarkedFrame(focus);
		BRect marks = FocusMarks();
		ASSERT_TRUE(marks.IsValid()) << how << " to " << stop.control << ": no focus shows";
		EXPECT_TRUE(frame.Contains(marks))
			<< how << " to " << stop.control << ": the focus shows at (" << marks.left << ", "
			<< marks.top << ", " << marks.right << ", " << marks.bottom
			<< ") past its frame (" << frame.left << ", " << frame.top << ", " << frame.right
			<< ", " << frame.bottom << ")";
	};
	for (size_t i = 0; i < std::size(stops); i++) {
		HeadlessScreen::TypeKey("\t");
		WaitIdle();
		check(stops[i], "Tab");
		SaveLook(fWindow, ("_" + std::to_string(i)).c_str());
	}
	// The empty prefix field with the keys has its caret: a column of
	// text-coloured pixels in the white well.
	Locked(fWindow, [&] { Field("prefix")->MakeFocus(true); });
	WaitIdle();
	BRect field;
	Locked(fWindow, [&] {
		BTextView* input = Field("prefix")->TextView();
		field = input->ConvertToWindow(input->Bounds());
	});
	int32 caret = 0;
	for (int32 x = int32(field.left); x <= int32(field.right); x++) {
		int32 dark = 0;
		for (int32 y = int32(field.top); y <= int32(field.bottom); y++)
			dark += Pixel(fWindow, x, y) == 0x000000 ? 1 : 0;
		caret = std::max(caret, dark);
	}
	font_height height;
	be_plain_font->GetHeight(&height);
	EXPECT_GE(caret, int32(height.ascent)) << "no caret in the empty field";

	// Back through them all from the last.
	Locked(fWindow, [&] { Field("every")->MakeFocus(true); });
	WaitIdle();
	for (size_t i = std::size(stops) - 1; i-- > 0;) {
		HeadlessScreen::TypeKey("\t", B_SHIFT_KEY);
		WaitIdle();
		check(stops[i], "Shift+Tab");
	}
	// Another program's window takes the focus: no mark is left.
	HeadlessScreen::ActivateOtherProgram();
	WaitIdle();
	EXPECT_FALSE(FocusMarks().IsValid()) << "the focus shows in an inactive window";
}

// The boxes around the paths are groups: Control+Tab jumps from one to the
// next, to the line in it, and Tab never stops on a box's frame.
TEST_F(MainWindowKeyboard, ControlTabJumpsBetweenTheBoxes)
{
	Open();
	BView* moviePath = FindViewIn(fWindow, "video_view");
	BView* folderPath = FindViewIn(fWindow, "dir_view");
	Locked(fWindow, [&] {
		moviePath = moviePath->FindView("file");
		folderPath = folderPath->FindView("file");
	});
	ASSERT_NE(moviePath, nullptr);
	ASSERT_NE(folderPath, nullptr);
	HeadlessScreen::TypeKey("\t", B_CONTROL_KEY);
	WaitIdle();
	EXPECT_EQ(Focus(), moviePath);
	HeadlessScreen::TypeKey("\t", B_CONTROL_KEY);
	WaitIdle();
	EXPECT_EQ(Focus(), folderPath);
	HeadlessScreen::TypeKey("\t", B_CONTROL_KEY | B_SHIFT_KEY);
	WaitIdle();
	EXPECT_EQ(Focus(), moviePath);
	Locked(fWindow, [&] { List()->MakeFocus(true); });
	WaitIdle();
	HeadlessScreen::TypeKey("\t", B_CONTROL_KEY);
	WaitIdle();
	EXPECT_EQ(Focus(), moviePath) << "the jump goes round to the first box";
}

// Control+W and Alt+W close the window, Control+Q and Alt+Q quit; either
// way the program ends, also with the keys in a field, where the letter
// alone is typed. Each case runs an application of its own, as the
// program does, and waits for it to end.
TEST(MainWindowShortcuts, ControlAndAltCloseAndQuit)
{
	ASSERT_EQ(HeadlessScreen::Use(1280, 800), B_OK);
	struct Case {
		const char* key;
		uint32 modifiers;
		const char* name;
	};
	const Case cases[] = {
		{"w", B_CONTROL_KEY, "Control+W"},
		{"W", B_CONTROL_KEY | B_SHIFT_KEY, "Control+Shift+W"},
		{"w", B_COMMAND_KEY, "Alt+W"},
		{"q", B_CONTROL_KEY, "Control+Q"},
		{"q", B_COMMAND_KEY, "Alt+Q"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		Watchdog watchdog(c.name, std::chrono::seconds(60));
		AppThread<BApplication> application("application/x-vnd.cadrelle-shortcut-test");
		auto* window = new CadrelleWindow;
		window->Show();
		ASSERT_EQ(HeadlessScreen::WaitIdle(), B_OK);
		HeadlessScreen::UserResize(window->ServerToken(), 405, 360);
		ASSERT_EQ(HeadlessScreen::WaitIdle(), B_OK);
		BView* field = nullptr;
		BPoint where;
		ASSERT_TRUE(window->Lock());
		field = window->FindView("prefix");
		if (field != nullptr)
			where = field->ConvertToScreen(BPoint(field->Bounds().right - 4, 4));
		window->Unlock();
		ASSERT_NE(field, nullptr);
		HeadlessScreen::Click(where);
		HeadlessScreen::TypeKey(c.key);
		HeadlessScreen::TypeKey("\n");
		ASSERT_EQ(HeadlessScreen::WaitIdle(), B_OK);
		ASSERT_TRUE(window->Lock());
		std::string typed = static_cast<BTextControl*>(field)->Text();
		window->Unlock();
		EXPECT_EQ(typed, c.key);
		HeadlessScreen::TypeKey(c.key, c.modifiers);
		// Returns once the application's Run has: the watchdog ends a
		// program that stays.
		application.Join();
		EXPECT_EQ(HeadlessScreen::FindWindow("Cadrelle"), 0);
	}
}

} // namespace
