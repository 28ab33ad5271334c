#include <atomic>

#include "Alert.h"
#include "Button.h"
#include "DisplayServer.h"
#include "ControlsTestSupport.h"
#include "InterfaceDefs.h"
#include "Screen.h"
#include "TextView.h"

namespace {

constexpr uint32 kShowAlert = four_char_code("shal");
constexpr uint32 kAfter = four_char_code("aftr");
constexpr uint32 kButton = four_char_code("bttn");

} // namespace

TEST_F(ControlsTest, AlertBlocksItsCallerUntilOkAndDeletesItself)
{
	std::atomic<int32> result{-2};
	std::atomic<bool> blocked{false};
	RecordingWindow* window = Open(BRect(100, 100, 399, 299), [&](BView* panel) {
		panel->AddChild(new BButton(BRect(10, 10, 120, 40), "button", "Press", new BMessage(kButton)));
	});
	window->SetHook([&](BMessage* message) {
		if (message->what == kShowAlert) {
			blocked = true;
			BAlert* alert = new BAlert("", "Please select valid movie", "OK", nullptr, nullptr,
				B_WIDTH_AS_USUAL, B_INFO_ALERT);
			result = alert->Go();
			blocked = false;
			window->PostMessage(kAfter);
		}
	});
	auto* button = Find<BButton>(window, "button");
	size_t windows = HeadlessScreen::Windows().size();
	// The blocked window stays locked by its own thread: find the point first.
	BPoint pressAt = ScreenPoint(button, BPoint(20, 15));
	window->PostMessage(kShowAlert);
	// The window's thread now waits in Go, and counts as idle there.
	ASSERT_EQ(HeadlessScreen::WaitFor(
		[&] { return HeadlessScreen::Windows().size() == windows + 1; }), B_OK);
	Idle();
	int32 alert = HeadlessScreen::Windows().front();
	EXPECT_TRUE(blocked);

	// A dialog of the window whose thread raised it, over its middle.
	ServerWindow record;
	ASSERT_TRUE(DisplayServer::Default()->GetWindow(alert, &record));
	EXPECT_EQ(record.owner, window->ServerToken());
	EXPECT_TRUE(record.title.empty());
	BRect over = DisplayServer::Default()->Frame(window->ServerToken());
	EXPECT_NEAR((record.frame.left + record.frame.right) / 2, (over.left + over.right) / 2, 1);
	EXPECT_NEAR((record.frame.top + record.frame.bottom) / 2, (over.top + over.bottom) / 2, 1);
	std::vector<uint32> pixels;
	int32 aw = 0;
	int32 ah = 0;
	ASSERT_TRUE(HeadlessScreen::ReadPixels(alert, &pixels, &aw, &ah));
	HeadlessScreen::SaveWindowPNG(alert, "alert.png");
	HeadlessScreen::SaveScreenPNG("alert_screen.png");

	// A click into the blocked window does nothing, now or later.
	HeadlessScreen::Click(pressAt);
	Idle();
	EXPECT_TRUE(blocked);
	EXPECT_EQ(window->Count(kButton), 0);

	// Enter presses the default (and only) button; the window is busy again
	// from that moment, until it has carried on.
	HeadlessScreen::TypeKey("\n");
	Idle();
	EXPECT_FALSE(blocked);
	EXPECT_EQ(result, 0);
	EXPECT_EQ(window->Count(kAfter), 1);
	EXPECT_EQ(window->Count(kButton), 0);
	EXPECT_EQ(HeadlessScreen::Windows().size(), windows);
	EXPECT_GT(aw, 200);
	EXPECT_GT(ah, 50);

	// The window carries on.
	ClickCenter(button);
	EXPECT_EQ(window->Count(kButton), 1);
}

TEST_F(ControlsTest, AlertGoReturnsThePressedButton)
{
	for (int32 which = 0; which < 3; which++) {
		std::atomic<int32> result{-2};
		std::atomic<BAlert*> made{nullptr};
		size_t windows = HeadlessScreen::Windows().size();
		std::thread runner([&] {
			BAlert* alert = new BAlert("", "Replace the file?", "Cancel", "Skip", "Replace");
			made = alert;
			result = alert->Go();
		});
		// The alert's window reaches the screen inside its constructor,
		// before the runner has stored the pointer.
		ASSERT_EQ(HeadlessScreen::WaitFor([&] {
			return HeadlessScreen::Windows().size() == windows + 1 && made != nullptr;
		}), B_OK);
		Idle();
		BAlert* alert = made;
		ASSERT_NE(alert, nullptr);
		alert->Lock();
		BButton* button = alert->ButtonAt(which);
		EXPECT_EQ(alert->CountButtons(), 3);
		EXPECT_EQ(button->IsDefault(), which == 2);
		BRect frame = button->Bounds();
		BPoint center = button->ConvertToScreen(
			BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2));
		alert->Unlock();
		if (which == 2)
			HeadlessScreen::TypeKey("\n");
		else
			HeadlessScreen::Click(center);
		runner.join();
		EXPECT_EQ(result, which);
		Idle();
		EXPECT_EQ(HeadlessScreen::Windows().size(), windows);
	}
}

// However long the text, the alert grows to hold it, and its buttons stay
// below it, whole, inside the alert.
TEST_F(ControlsTest, AlertButtonsStayBelowTheTextInsideTheAlert)
{
	const std::string path = "/home/someone/Pictures/a folder with a long name/"
		"AndAWordThatIsFarTooLongForOneLineOfTheAlert/small";
	for (const std::string& text : {std::string("Invalid Bitmap"),
			"File Creation Failed: no file can be made in the folder " + path
				+ " (No space left on device)"}) {
		SCOPED_TRACE(text);
		BAlert* alert = new BAlert("", text.c_str(), "OK", nullptr, nullptr, B_WIDTH_AS_USUAL,
			B_INFO_ALERT);
		ASSERT_TRUE(alert->Lock());
		BRect bounds = alert->Bounds();
		BRect button = alert->ButtonAt(0)->Frame();
		BRect words = alert->TextView()->Frame();
		alert->Quit();
		EXPECT_GT(button.top, words.bottom);
		EXPECT_LE(button.bottom, bounds.bottom - 4);
		EXPECT_GE(button.top, bounds.top);
	}
}
