// The main window on a desktop that asks for larger text (192 dpi here, built
// once more at 96): the system fonts take the desktop's scale, and what the
// window sizes by the font's height follows it. Built once for each dpi, as
// the scale is the process's.

#include <Box.h>
#include <Button.h>
#include <Font.h>

#include <FileView.h>

#include "WindowTestSupport.h"

#ifndef CADRELLE_TEST_DPI
#error "CADRELLE_TEST_DPI names the desktop's dpi"
#endif

namespace {

using namespace window_test;

constexpr float kDpi = CADRELLE_TEST_DPI;

class MainWindowScale : public MainWindowTest {
protected:
	static void SetUpTestSuite()
	{
		MainWindowTest::SetUpTestSuite();
		ASSERT_EQ(HeadlessScreen::Use(1280, 800, kDpi), B_OK);
	}
};

TEST_F(MainWindowScale, TextAndWhatFollowsItTakeTheDesktopsScale)
{
	Open();
	const float scale = kDpi / 96;
	// The plain size at 96 dpi, and the heights the window would have had.
	BFont unscaled(be_plain_font);
	unscaled.SetSize(12);
	font_height plain;
	unscaled.GetHeight(&plain);
	EXPECT_EQ(be_plain_font->Size(), 12 * scale);
	EXPECT_EQ(be_bold_font->Size(), 12 * scale);
	EXPECT_EQ(be_fixed_font->Size(), 12 * scale);
	font_height height;
	be_plain_font->GetHeight(&height);
	const float line = height.ascent + height.descent;
	EXPECT_NEAR(line, scale * (plain.ascent + plain.descent), 2 * scale);

	// The drop boxes are two lines high, the button fits its label, the
	// option rows are two lines apart.
	BRect movie, folder, button, prefix, suffix;
	float buttonWidth = 0;
	Locked(fWindow, [&] {
		movie = View("video_view")->Frame();
		folder = View("dir_view")->Frame();
		button = View("doit")->Frame();
		prefix = View("prefix")->Frame();
		suffix = View("suffix")->Frame();
		buttonWidth = View("doit")->StringWidth("Do It!");
	});
	EXPECT_EQ(movie.Height(), 2 * line + 6);
	EXPECT_EQ(folder.top, movie.bottom + 1 + 3);
	EXPECT_GT(button.Width(), buttonWidth);
	EXPECT_GT(button.Height(), line);
	EXPECT_EQ(suffix.top - prefix.top, 2 * line + 1);

	fs::path folder_path = fOut / "Frames";
	fs::create_directories(folder_path);
	Load(Movie("ten.mkv"));
	DropFolder(folder_path.string());
	Widen(410 * scale, 360 * scale);
	ExpectNoAlert();
	SaveLook(fWindow, ("_" + std::to_string(int(kDpi)) + "dpi").c_str());
}

} // namespace
