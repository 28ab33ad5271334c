#include <atomic>

#include "ControlsTestSupport.h"
#include "DisplayServer.h"
#include "InterfaceDefs.h"
#include "Menu.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "PopUpMenu.h"

namespace {

constexpr uint32 kFormat = four_char_code("fmt_");

// Receives the items' messages, as the format selector does.
class Target : public BView {
public:
	Target(BRect frame) : BView(frame, "selector", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW) {}
	void MessageReceived(BMessage* message) override
	{
		if (message->what == kFormat) {
			int32 index = -1;
			message->FindInt32("index", &index);
			chosen.push_back(index);
			return;
		}
		BView::MessageReceived(message);
	}
	std::vector<int32> chosen;
};

// Counts the times its window was told it lost the activation.
class ActivationWatcher : public BView {
public:
	ActivationWatcher() : BView(BRect(0, 0, 4, 4), "watcher", B_FOLLOW_LEFT | B_FOLLOW_TOP, 0) {}
	void WindowActivated(bool active) override
	{
		if (!active)
			deactivated++;
		BView::WindowActivated(active);
	}
	std::atomic<int32> deactivated{0};
};

BPopUpMenu* MakeMenu(BHandler* target, int32 count)
{
	auto* menu = new BPopUpMenu("FormatPopUpMenu", true, true, B_ITEMS_IN_COLUMN);
	const char* names[] = {"PNG image", "JPEG image", "TGA image", "BMP image"};
	for (int32 i = 0; i < count; i++) {
		auto* item = new BMenuItem(names[i], new BMessage(kFormat));
		if (target != nullptr)
			item->SetTarget(target);
		menu->AddItem(item);
	}
	if (menu->ItemAt(0) != nullptr)
		menu->ItemAt(0)->SetMarked(true);
	return menu;
}

} // namespace

TEST(MenuRadioMode, KeepsExactlyOneItemMarked)
{
	BPopUpMenu* menu = MakeMenu(nullptr, 3);
	EXPECT_TRUE(menu->IsRadioMode());
	EXPECT_TRUE(menu->IsLabelFromMarked());
	EXPECT_EQ(menu->CountItems(), 3);
	EXPECT_EQ(menu->FindMarked(), menu->ItemAt(0));
	menu->ItemAt(2)->SetMarked(true);
	EXPECT_EQ(menu->FindMarked(), menu->ItemAt(2));
	EXPECT_FALSE(menu->ItemAt(0)->IsMarked());
	// An item added marked takes the mark.
	auto* extra = new BMenuItem("Extra", nullptr);
	extra->SetMarked(true);
	menu->AddItem(extra, 1);
	EXPECT_EQ(menu->FindMarked(), extra);
	EXPECT_EQ(menu->IndexOf(extra), 1);
	EXPECT_FALSE(menu->AddItem(extra)); // already in a menu
	EXPECT_EQ(menu->ItemAt(7), nullptr);
	delete menu;

	BPopUpMenu empty("none");
	EXPECT_EQ(empty.FindMarked(), nullptr);
	EXPECT_EQ(empty.ItemAt(0), nullptr);
}

TEST_F(ControlsTest, MenuFieldOpensAMenuWindowAndChoosesByMouse)
{
	Target* target = nullptr;
	BMenuField* field = nullptr;
	RecordingWindow* window = Open(BRect(100, 100, 399, 299), [&](BView* panel) {
		target = new Target(BRect(10, 10, 204, 38));
		field = new BMenuField(target->Bounds(), "MenuField", "Format", MakeMenu(target, 3));
		target->AddChild(field);
		panel->AddChild(target);
	});
	EXPECT_STREQ(Locked(field, [&] { return field->FieldText(); }), "PNG image");
	size_t windows = HeadlessScreen::Windows().size();
	BRect box = Locked(field, [&] { return field->BoxFrame(); });
	Click(field, BPoint(box.left + 10, (box.top + box.bottom) / 2));
	std::vector<int32> shown = HeadlessScreen::Windows();
	ASSERT_EQ(shown.size(), windows + 1);
	int32 menuToken = shown.front(); // the menu is in front
	Save(window, "menu_field_closed_behind");
	HeadlessScreen::SaveScreenPNG("menu_open_screen.png");

	// The menu lies over the field, its marked row over the box.
	BRect screenBox = Locked(field, [&] { return field->ConvertToScreen(box); });
	uint32 menuPixel = HeadlessScreen::PixelAt(menuToken, 2, 2);
	EXPECT_NE(menuPixel, 0xff000000u);
	// The third row: below the box by two rows.
	float row = screenBox.Height() + 1;
	HeadlessScreen::Click(BPoint(screenBox.left + 20,
		(screenBox.top + screenBox.bottom) / 2 + 2 * (row - 2)));
	Idle();
	EXPECT_EQ(HeadlessScreen::Windows().size(), windows);
	Locked(field, [&] {
		BMenu* menu = field->Menu();
		EXPECT_EQ(menu->FindMarked(), menu->ItemAt(2));
		EXPECT_STREQ(field->FieldText(), "TGA image");
		return 0;
	});
	EXPECT_EQ(target->chosen, (std::vector<int32>{2}));

	// A click outside closes the menu and changes nothing.
	Click(field, BPoint(box.left + 10, (box.top + box.bottom) / 2));
	ASSERT_EQ(HeadlessScreen::Windows().size(), windows + 1);
	Click(window->Panel(), BPoint(150, 150));
	EXPECT_EQ(HeadlessScreen::Windows().size(), windows);
	EXPECT_EQ(target->chosen.size(), 1u);
	EXPECT_STREQ(Locked(field, [&] { return field->FieldText(); }), "TGA image");
}

TEST_F(ControlsTest, MenuFieldPressDragRelease)
{
	Target* target = nullptr;
	BMenuField* field = nullptr;
	Open(BRect(100, 100, 399, 299), [&](BView* panel) {
		target = new Target(BRect(10, 10, 204, 38));
		field = new BMenuField(target->Bounds(), "MenuField", "Format", MakeMenu(target, 3));
		target->AddChild(field);
		panel->AddChild(target);
	});
	size_t windows = HeadlessScreen::Windows().size();
	BRect box = Locked(field, [&] { return field->ConvertToScreen(field->BoxFrame()); });
	BPoint press(box.left + 10, std::floor((box.top + box.bottom) / 2));
	float row = box.Height() + 1;

	// A quick click on the field leaves the menu open, nothing chosen.
	HeadlessScreen::Click(press);
	Idle();
	ASSERT_EQ(HeadlessScreen::Windows().size(), windows + 1);
	EXPECT_TRUE(target->chosen.empty());
	HeadlessScreen::TypeKey("\x1b");
	Idle();
	ASSERT_EQ(HeadlessScreen::Windows().size(), windows);

	// Pressed on the field, dragged down two rows and released: chosen.
	HeadlessScreen::MovePointer(press);
	HeadlessScreen::PressButtons();
	Idle();
	ASSERT_EQ(HeadlessScreen::Windows().size(), windows + 1);
	HeadlessScreen::MovePointer(press + BPoint(0, row - 2));
	HeadlessScreen::MovePointer(press + BPoint(0, 2 * (row - 2)));
	Idle();
	HeadlessScreen::ReleaseButtons();
	Idle();
	EXPECT_EQ(HeadlessScreen::Windows().size(), windows);
	EXPECT_EQ(target->chosen, (std::vector<int32>{2}));
	EXPECT_STREQ(Locked(field, [&] { return field->FieldText(); }), "TGA image");
}

TEST_F(ControlsTest, MenuFieldByKeyboard)
{
	Target* target = nullptr;
	BMenuField* field = nullptr;
	Open(BRect(100, 100, 399, 299), [&](BView* panel) {
		target = new Target(BRect(10, 10, 204, 38));
		field = new BMenuField(target->Bounds(), "MenuField", "Format", MakeMenu(target, 3));
		target->AddChild(field);
		panel->AddChild(target);
	});
	size_t windows = HeadlessScreen::Windows().size();
	Locked(field, [&] { field->MakeFocus(true); return 0; });
	Key(" ");
	ASSERT_EQ(HeadlessScreen::Windows().size(), windows + 1);
	Key("\x1f"); // down to the second row
	Key("\n");
	EXPECT_EQ(HeadlessScreen::Windows().size(), windows);
	EXPECT_EQ(target->chosen, (std::vector<int32>{1}));
	EXPECT_STREQ(Locked(field, [&] { return field->FieldText(); }), "JPEG image");
	// Escape leaves everything as it was.
	Key("\x1f");
	ASSERT_EQ(HeadlessScreen::Windows().size(), windows + 1);
	Key("\x1f");
	Key("\x1b");
	EXPECT_EQ(HeadlessScreen::Windows().size(), windows);
	EXPECT_EQ(target->chosen.size(), 1u);
	EXPECT_STREQ(Locked(field, [&] { return field->FieldText(); }), "JPEG image");
}

// The menu's window never takes the activation: the field's window stays
// active (its focus ring drawn, never told it lost the activation) while
// the menu gets the keys and the pointer.
TEST_F(ControlsTest, OpenMenuLeavesItsWindowActiveAndTakesTheKeys)
{
	Target* target = nullptr;
	BMenuField* field = nullptr;
	ActivationWatcher* watcher = nullptr;
	RecordingWindow* window = Open(BRect(100, 100, 399, 299), [&](BView* panel) {
		target = new Target(BRect(10, 10, 204, 38));
		field = new BMenuField(target->Bounds(), "MenuField", "Format", MakeMenu(target, 4));
		target->AddChild(field);
		panel->AddChild(target);
		watcher = new ActivationWatcher;
		panel->AddChild(watcher);
	});
	size_t windows = HeadlessScreen::Windows().size();
	int32 token = window->ServerToken();
	ASSERT_EQ(DisplayServer::Default()->ActiveWindow(), token);
	Locked(field, [&] { field->MakeFocus(true); return 0; });
	Idle();
	BRect box = Locked(field, [&] { return field->BoxFrame(); });
	BPoint ring(box.left, std::floor((box.top + box.bottom) / 2));
	ASSERT_EQ(Pixel(field, ring), Rgb(ControlLook::kFocus));
	auto stillActive = [&](const char* when) {
		EXPECT_TRUE(Locked(field, [&] { return window->IsActive(); })) << when;
		EXPECT_EQ(DisplayServer::Default()->ActiveWindow(), token) << when;
		EXPECT_EQ(watcher->deactivated.load(), 0) << when;
		EXPECT_EQ(Pixel(field, ring), Rgb(ControlLook::kFocus)) << "focus ring " << when;
	};

	// Opened by the keyboard, the menu takes the arrows and Enter.
	Key(" ");
	ASSERT_EQ(HeadlessScreen::Windows().size(), windows + 1);
	int32 menu = HeadlessScreen::Windows().front();
	EXPECT_NE(menu, token);
	EXPECT_FALSE(DisplayServer::Default()->IsActive(menu));
	stillActive("with the menu open");
	Save(window, "menu_open_window_active");
	HeadlessScreen::SaveScreenPNG("menu_open_window_active_screen.png");
	Key("\x1f"); // second row
	Key("\x1f"); // third
	Key("\x1e"); // back to the second
	stillActive("while the menu is navigated");
	Key("\n");
	EXPECT_EQ(HeadlessScreen::Windows().size(), windows);
	EXPECT_EQ(target->chosen, (std::vector<int32>{1}));
	stillActive("after a row was chosen");

	// Escape closes it and chooses nothing; keys reach the field again.
	Key("\x1f");
	ASSERT_EQ(HeadlessScreen::Windows().size(), windows + 1);
	Key("\x04"); // End: the last row
	Key("\x1b");
	EXPECT_EQ(HeadlessScreen::Windows().size(), windows);
	EXPECT_EQ(target->chosen.size(), 1u);
	stillActive("after Escape");
	Key("\x1f");
	ASSERT_EQ(HeadlessScreen::Windows().size(), windows + 1) << "keys reach the field again";

	// The pointer still works the menu: a click on the fourth row.
	BRect screenBox = Locked(field, [&] { return field->ConvertToScreen(box); });
	float row = screenBox.Height() + 1;
	float middle = std::floor((screenBox.top + screenBox.bottom) / 2);
	// The second row, the marked one, opens over the box.
	HeadlessScreen::Click(BPoint(screenBox.left + 20, middle + 2 * (row - 2)));
	Idle();
	EXPECT_EQ(HeadlessScreen::Windows().size(), windows);
	EXPECT_EQ(target->chosen, (std::vector<int32>{1, 3}));
	stillActive("after a click in the menu");

	// A press in the field's own window closes the menu, choosing nothing.
	Key(" ");
	ASSERT_EQ(HeadlessScreen::Windows().size(), windows + 1);
	Click(window->Panel(), BPoint(250, 150));
	EXPECT_EQ(HeadlessScreen::Windows().size(), windows);
	EXPECT_EQ(target->chosen.size(), 2u);
	stillActive("after a press outside the menu");
}

// A menu does not outlive the activation of the window it opened from:
// another window becoming active closes it, and the keys go there.
TEST_F(ControlsTest, OpenMenuClosesWhenAnotherWindowIsActivated)
{
	Target* target = nullptr;
	BMenuField* field = nullptr;
	Open(BRect(100, 100, 399, 299), [&](BView* panel) {
		target = new Target(BRect(10, 10, 204, 38));
		field = new BMenuField(target->Bounds(), "MenuField", "Format", MakeMenu(target, 3));
		target->AddChild(field);
		panel->AddChild(target);
	});
	RecordingWindow* other = Open(BRect(500, 100, 699, 299), [](BView*) {}, "other");
	size_t windows = HeadlessScreen::Windows().size();
	HeadlessScreen::UserActivate(field->Window()->ServerToken());
	Idle();
	Locked(field, [&] { field->MakeFocus(true); return 0; });
	Key(" ");
	ASSERT_EQ(HeadlessScreen::Windows().size(), windows + 1);

	HeadlessScreen::UserActivate(other->ServerToken());
	Idle();
	EXPECT_EQ(HeadlessScreen::Windows().size(), windows);
	EXPECT_TRUE(target->chosen.empty());
	EXPECT_EQ(DisplayServer::Default()->ActiveWindow(), other->ServerToken());
	// The keys go to the active window, not to the field behind it.
	Key("\x1f");
	EXPECT_EQ(HeadlessScreen::Windows().size(), windows);
}
