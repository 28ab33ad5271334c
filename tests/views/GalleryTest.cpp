// The four views together in one window at the main window's sizes (work
// column and option column side by side), saved beside the test program
// for a person to look at:
//   views_gallery_prompts.png  the targets' prompt texts, an empty list
//   views_gallery.png          a long movie path cut at the line's edge, the
//                              names of 40 frames with every third selected
//   views_gallery_menu.png     the whole screen with the format menu open

#include <cmath>
#include <cstdlib>
#include <string>

#include <BitmapFormatSelector.h>
#include <FileNameListView.h>
#include <FileView.h>
#include <MenuField.h>
#include <MessageCodes.h>
#include <ScrollView.h>
#include <TranslatorMenuItem.h>

#include "TempDir.h"
#include "TestMovie.h"
#include "ViewsTestSupport.h"

namespace {

class GalleryTest : public ViewsTest {};

TEST_F(GalleryTest, TheFourViewsAtTheLayoutsSizes)
{
	TempDir dir;
	ASSERT_TRUE(dir.Valid());
	std::string movie = dir / "holiday at the sea, day two, the long walk to the lighthouse.mp4";
	ASSERT_TRUE(make_test_movie(movie)) << "the ffmpeg command-line tool is needed";

	FileView* movieView = nullptr;
	FileNameListView* list = nullptr;
	BitmapFormatSelector* selector = nullptr;
	// Content 402 x 301: both columns in view.
	RecordingWindow* window = Open(BRect(60, 60, 461, 360), [&](BView* panel) {
		BView* main = new BView(BRect(3, 3, 197, 297), "main_view",
			B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, B_WILL_DRAW);
		panel->AddChild(main);
		BView* options = new BView(BRect(204, 3, 398, 297), "option_view",
			B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, B_WILL_DRAW);
		panel->AddChild(options);
		main->SetViewColor(panel->ViewColor());
		options->SetViewColor(panel->ViewColor());

		movieView = new FileView(main->Bounds(), "video_view", "Movie File",
			"Drop Movie File Here", "video", new BMessage(VIDEO_SELECTED));
		main->AddChild(movieView);
		BRect rect = main->Bounds();
		rect.top = movieView->Frame().bottom + 4;
		auto* folderView = new FileView(rect, "dir_view", "Save Here", "Drop Folder To Save",
			"application/x-vnd.Be-directory", nullptr);
		main->AddChild(folderView);
		rect = main->Bounds();
		rect.top = folderView->Frame().bottom + 4;
		rect.right -= B_V_SCROLL_BAR_WIDTH;
		rect.InsetBy(3, 0);
		rect.bottom = rect.top + 100;
		list = new FileNameListView(rect, "list");
		main->AddChild(new BScrollView("scroll_list", list, B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM,
			0, false, true, B_FANCY_BORDER));

		font_height height;
		options->GetFontHeight(&height);
		float row = 2 * (height.ascent + height.descent);
		BRect first = options->Bounds();
		first.bottom = first.top + row;
		selector = new BitmapFormatSelector(first, "selector", "Format");
		options->AddChild(selector);
	});
	Save(window, "views_gallery_prompts");

	HeadlessScreen::DropPaths({movie}, ScreenPoint(movieView, BPoint(40, 20)));
	Idle();
	ASSERT_EQ(Locked(movieView, [&] { return std::string(movieView->Path()); }), movie);
	Locked(list, [&] {
		list->SetPrefix("frame");
		list->SetSuffix(".png");
		list->SetInitialNumber(1);
		list->SetTotalNumber(40);
		for (int32 i = 0; i < 40; i += 3)
			list->Select(i, true);
	});
	Idle();
	Save(window, "views_gallery");

	auto* field = Find<BMenuField>(window, "MenuField");
	ASSERT_NE(field, nullptr);
	size_t windows = HeadlessScreen::Windows().size();
	ClickCenter(field);
	ASSERT_EQ(HeadlessScreen::Windows().size(), windows + 1) << "the menu did not open";
	EXPECT_EQ(HeadlessScreen::SaveScreenPNG("views_gallery_menu.png"), B_OK);
	Key("\x1b");
	EXPECT_STREQ(Locked(selector, [&] { return selector->GetCurrentMenuItem()->Label(); }),
		"PNG image");
}

} // namespace
