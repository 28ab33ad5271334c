// The main window's views on the headless display: the tree, every frame
// with the real font, what resizing moves, and the fields that take digits
// only.

#include <map>

#include <Box.h>
#include <Button.h>
#include <Font.h>
#include <Message.h>
#include <ScrollBar.h>
#include <ScrollView.h>

#include <BitmapFormatSelector.h>
#include <FileNameListView.h>
#include <FileView.h>

#include "MessageCodes.h"
#include "WindowTestSupport.h"

namespace {

using namespace window_test;

class MainWindowLayout : public MainWindowTest {};

struct Expected {
	const char* name;
	const char* parent;
	uint32 resizingMode;
	uint32 flags;      // 0: not checked (the view's own class sets them)
	BRect frame;       // in the parent's coordinates; left > right: not checked
};

std::string Describe(BRect r)
{
	char text[96];
	snprintf(text, sizeof text, "(%g, %g, %g, %g)", r.left, r.top, r.right, r.bottom);
	return text;
}

TEST_F(MainWindowLayout, ViewTreeAndGeometryFollowTheFont)
{
	Open();
	SaveLook(fWindow);

	font_height height;
	BView* optionView = View("option_view");
	Locked(fWindow, [&] { optionView->GetFontHeight(&height); });
	const float font = height.ascent + height.descent;
	const float f = 2 * font + 6;  // what a drop target makes itself
	const float h = 2 * font;      // a row of the option column
	const float W = 194;
	const BRect unchecked(1, 0, 0, 0);

	const Expected expected[] = {
		{"base_view", nullptr, B_FOLLOW_ALL, B_WILL_DRAW, BRect(0, 0, 200, 300)},
		{"main_view", "base_view", B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, B_WILL_DRAW,
			BRect(3, 3, 197, 297)},
		{"option_view", "base_view", B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, B_WILL_DRAW,
			BRect(204, 3, 398, 297)},
		{"video_view", "main_view", B_FOLLOW_LEFT | B_FOLLOW_TOP, 0, BRect(0, 0, 194, f)},
		{"dir_view", "main_view", B_FOLLOW_LEFT | B_FOLLOW_TOP, 0, BRect(0, f + 4, 194, 2 * f + 4)},
		{"scroll_list", "main_view", B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, 0, unchecked},
		{"list", "scroll_list", B_FOLLOW_ALL, 0, unchecked},
		{"doit", "main_view", B_FOLLOW_LEFT | B_FOLLOW_BOTTOM, B_WILL_DRAW | B_NAVIGABLE,
			unchecked},
		{"selector", "option_view", B_FOLLOW_LEFT | B_FOLLOW_TOP, 0, BRect(0, 0, W, h)},
		{"prefix", "option_view", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE,
			BRect(0, h + 1, W, 2 * h + 1)},
		{"suffix", "option_view", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE,
			BRect(0, 2 * h + 2, W, 3 * h + 2)},
		{"initial_number", "option_view", B_FOLLOW_LEFT | B_FOLLOW_TOP,
			B_WILL_DRAW | B_NAVIGABLE, BRect(0, 3 * h + 3, W, 4 * h + 3)},
		{"every", "option_view", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE,
			BRect(0, 4 * h + 4, W, 5 * h + 4)},
		{"image", "option_view", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW,
			BRect(0, 5 * h + 5, W, 5 * h + 5 + W)},
	};

	Locked(fWindow, [&] {
		// The top of the tree, and the order in which each parent holds
		// its children.
		ASSERT_EQ(fWindow->CountChildren(), 1);
		EXPECT_STREQ(fWindow->ChildAt(0)->Name(), "base_view");
		auto children = [&](const char* parent) {
			std::vector<std::string> names;
			BView* view = fWindow->FindView(parent);
			for (int32 i = 0; view && i < view->CountChildren(); i++)
				names.push_back(view->ChildAt(i)->Name());
			return names;
		};
		EXPECT_EQ(children("base_view"), (std::vector<std::string>{"main_view", "option_view"}));
		EXPECT_EQ(children("main_view"),
			(std::vector<std::string>{"video_view", "dir_view", "scroll_list", "doit"}));
		EXPECT_EQ(children("option_view"), (std::vector<std::string>{"selector", "prefix",
			"suffix", "initial_number", "every", "image"}));

		for (const Expected& e : expected) {
			SCOPED_TRACE(e.name);
			BView* view = fWindow->FindView(e.name);
			ASSERT_NE(view, nullptr);
			if (e.parent) {
				EXPECT_STREQ(view->Parent()->Name(), e.parent);
			}
			EXPECT_EQ(view->ResizingMode(), e.resizingMode);
			// The controls add flags of their own (their text view takes
			// the focus, they follow their size); what they are given stays.
			if (e.flags) {
				const uint32 given = e.flags & ~uint32(B_NAVIGABLE);
				EXPECT_EQ(view->Flags() & given, given);
			}
			if (e.frame.left <= e.frame.right) {
				EXPECT_EQ(view->Frame(), e.frame) << Describe(view->Frame());
			}
		}

		// The classes, labels, texts and messages a user meets.
		EXPECT_NE(dynamic_cast<FileView*>(fWindow->FindView("video_view")), nullptr);
		EXPECT_NE(dynamic_cast<FileView*>(fWindow->FindView("dir_view")), nullptr);
		EXPECT_STREQ(static_cast<FileView*>(fWindow->FindView("video_view"))->Path(),
			"Drop Movie File Here");
		EXPECT_STREQ(static_cast<FileView*>(fWindow->FindView("dir_view"))->Path(),
			"Drop Folder To Save");
		EXPECT_NE(dynamic_cast<FileNameListView*>(fWindow->FindView("list")), nullptr);
		EXPECT_NE(dynamic_cast<BitmapFormatSelector*>(fWindow->FindView("selector")), nullptr);
		EXPECT_NE(static_cast<BitmapFormatSelector*>(fWindow->FindView("selector"))
					  ->GetCurrentMenuItem(),
			nullptr);
		struct Control {
			const char* name;
			const char* label;
			const char* text;
			uint32 what;
		} controls[] = {
			{"prefix", "Prefix", "", PREFIX_CHANGED},
			{"suffix", "Suffix", "", SUFFIX_CHANGED},
			{"initial_number", "Initial Number", "0", INIT_NUM_CHANGED},
			{"every", "Every x frame", "1", EVERY_CHANGED},
		};
		for (const Control& c : controls) {
			SCOPED_TRACE(c.name);
			auto* control = dynamic_cast<BTextControl*>(fWindow->FindView(c.name));
			ASSERT_NE(control, nullptr);
			EXPECT_STREQ(control->Label(), c.label);
			EXPECT_STREQ(control->Text(), c.text);
			ASSERT_NE(control->Message(), nullptr);
			EXPECT_EQ(control->Message()->what, c.what);
		}
		auto* button = dynamic_cast<BButton*>(fWindow->FindView("doit"));
		ASSERT_NE(button, nullptr);
		EXPECT_STREQ(button->Label(), "Do It!");
		ASSERT_NE(button->Message(), nullptr);
		EXPECT_EQ(button->Message()->what, START_PROCESS);
		auto* box = dynamic_cast<BBox*>(fWindow->FindView("image"));
		ASSERT_NE(box, nullptr);
		EXPECT_EQ(box->Border(), B_FANCY_BORDER);
		EXPECT_EQ(box->Label(), nullptr);

		// The list's own rectangle, the scroll view around it with the bar
		// on its right, the button under it at its preferred size.
		auto* scroll = dynamic_cast<BScrollView*>(fWindow->FindView("scroll_list"));
		ASSERT_NE(scroll, nullptr);
		BView* list = fWindow->FindView("list");
		EXPECT_EQ(scroll->Target(), list);
		EXPECT_EQ(scroll->Border(), B_FANCY_BORDER);
		EXPECT_EQ(scroll->ScrollBar(B_HORIZONTAL), nullptr);
		EXPECT_NE(scroll->ScrollBar(B_VERTICAL), nullptr);
		BRect listFrame = list->ConvertToParent(list->Bounds());
		listFrame = scroll->ConvertToParent(listFrame);
		EXPECT_EQ(listFrame, BRect(3, 2 * f + 8, 177, 2 * f + 108)) << Describe(listFrame);
		BRect scrollFrame = scroll->Frame();
		// The same border on every side, and room for the bar on the right.
		const float border = listFrame.left - scrollFrame.left;
		EXPECT_GT(border, 0);
		EXPECT_EQ(scrollFrame, BRect(listFrame.left - border, listFrame.top - border,
			listFrame.right + B_V_SCROLL_BAR_WIDTH + border, listFrame.bottom + border))
			<< Describe(scrollFrame);
		float width = 0;
		float height = 0;
		button->GetPreferredSize(&width, &height);
		EXPECT_EQ(button->Frame(), BRect(0, scrollFrame.bottom + 4, width,
			scrollFrame.bottom + 4 + height)) << Describe(button->Frame());
	});
}

// Widening uncovers the option column, which keeps its place; making the
// window taller lengthens the list and takes the button down, nothing else.
TEST_F(MainWindowLayout, ResizingMovesOnlyTheListAndTheButton)
{
	Open();
	const char* names[] = {"base_view", "main_view", "option_view", "video_view", "dir_view",
		"scroll_list", "doit", "selector", "prefix", "suffix", "initial_number", "every",
		"image"};
	auto frames = [&] {
		std::map<std::string, BRect> result;
		Locked(fWindow, [&] {
			for (const char* name : names)
				result[name] = fWindow->FindView(name)->Frame();
		});
		return result;
	};
	// At the start the option column is beyond the window's right edge.
	BRect option;
	Locked(fWindow, [&] {
		option = fWindow->FindView("option_view")->ConvertToScreen(
			fWindow->FindView("option_view")->Bounds());
		EXPECT_GT(option.left, fWindow->Frame().right);
	});

	std::map<std::string, BRect> before = frames();
	const float dx = 250;
	const float dy = 60;
	Widen(200 + dx, 300 + dy);
	SaveLook(fWindow, "_widened");
	std::map<std::string, BRect> after = frames();
	for (const char* name : names) {
		SCOPED_TRACE(name);
		BRect expected = before[name];
		std::string n = name;
		if (n == "base_view") {
			expected.right += dx;
			expected.bottom += dy;
		} else if (n == "main_view" || n == "option_view" || n == "scroll_list") {
			expected.bottom += dy;
		} else if (n == "doit") {
			expected.OffsetBy(0, dy);
		}
		EXPECT_EQ(after[name], expected) << Describe(after[name]);
	}
	// The list itself grows with its scroll view.
	Locked(fWindow, [&] {
		EXPECT_EQ(fWindow->FindView("list")->Bounds().Height(), 100 + dy);
	});

	// Now the option column shows: the preview box's border is drawn in
	// the window, where before there was only the window's background.
	BRect box;
	Locked(fWindow, [&] {
		box = fWindow->FindView("image")->ConvertToScreen(fWindow->FindView("image")->Bounds());
		box.OffsetBy(-fWindow->Frame().left, -fWindow->Frame().top);
	});
	uint32 border = Pixel(fWindow, int32(box.left), int32(box.top + 20));
	uint32 inside = Pixel(fWindow, int32(box.left + 20), int32(box.top + 20));
	EXPECT_NE(border, inside);
}

// The two number fields take the ten digits and nothing else; the editing
// keys still edit, and Enter and Tab still commit.
TEST_F(MainWindowLayout, NumberFieldsTakeDigitsOnlyAndStillCommit)
{
	Open();
	Widen();
	Load(Movie("ten.mkv"));

	struct Case {
		const char* field;
		const char* typed;
		const char* shown;
	} cases[] = {
		{"initial_number", "a-5 +x7\t", "57"},
		{"every", "3.b ", "3"},
		{"prefix", "a-5 +x.", "a-5 +x."},
		{"suffix", " .png", " .png"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.field);
		Click(View(c.field));
		HeadlessScreen::TypeKey("a", B_COMMAND_KEY);
		HeadlessScreen::TypeKey("\b");
		// Typed one key at a time, as on a keyboard, with no Tab or Enter.
		for (const char* p = c.typed; *p; p++) {
			if (*p == '\t')
				continue;
			char key[2] = {*p, 0};
			HeadlessScreen::TypeKey(key);
		}
		WaitIdle();
		Locked(fWindow, [&] { EXPECT_STREQ(Field(c.field)->Text(), c.shown); });
	}

	// Backspace and the arrows work in a digits-only field.
	Click(View("initial_number"));
	HeadlessScreen::TypeKey("a", B_COMMAND_KEY);
	HeadlessScreen::TypeText("1289");
	HeadlessScreen::TypeKey("\b");
	char left[2] = {char(B_LEFT_ARROW), 0};
	HeadlessScreen::TypeKey(left);
	HeadlessScreen::TypeKey("\b");
	HeadlessScreen::TypeText("3");
	WaitIdle();
	Locked(fWindow, [&] { EXPECT_STREQ(Field("initial_number")->Text(), "138"); });

	// Enter commits: the names start at the number.
	HeadlessScreen::TypeKey("\n");
	WaitIdle();
	EXPECT_EQ(Lines().front(), "a-5 +x.138 .png");

	// Tab commits too, moving on to the next field.
	Click(View("initial_number"));
	HeadlessScreen::TypeKey("a", B_COMMAND_KEY);
	HeadlessScreen::TypeText("40");
	HeadlessScreen::TypeKey("\t");
	WaitIdle();
	EXPECT_EQ(Lines().front(), "a-5 +x.40 .png");

	// And "every" commits on Enter with its digits.
	Enter("every", "4");
	WaitIdle();
	EXPECT_EQ(Selection(), (std::vector<int32>{0, 4, 8}));
}

} // namespace
