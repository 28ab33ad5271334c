// The drop targets on the headless display: files and folders dropped from a
// file manager onto the movie target and the folder target, the path each
// then shows, and the notices they post to their window.

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <Box.h>
#include <Entry.h>
#include <FileView.h>
#include <Font.h>
#include <MessageCodes.h>
#include <ZToolTipStringView.h>

#include "TempDir.h"
#include "TestMovie.h"
#include "ViewsTestSupport.h"

namespace {

// The folder target is built with this full type, while the movie target gets only the supertype
// "video", so the tests cover both forms of a wanted type.
const char* const kFolderType = "application/x-vnd.Be-directory";

// The files are made once for the suite and only read by most tests, while each window is opened
// by the test that needs it. OpenTargets must run before fMovie or fFolder is used, and both
// pointers are good only as long as that window.
class FileViewTest : public ViewsTest {
protected:
	static void SetUpTestSuite()
	{
		// This static function hides the one of the base class, so the base's set-up runs only
		// because it is called here.
		ViewsTest::SetUpTestSuite();
		sDir = new TempDir;
		ASSERT_TRUE(sDir->Valid());
		// A movie and a copy of it; the paths are the test's own.
		ASSERT_TRUE(make_test_movie(Path("clip.mp4"))) << "the ffmpeg command-line tool is needed";
		ASSERT_EQ(std::system(("cp '" + Path("clip.mp4") + "' '" + Path("other.mp4") + "'")
			.c_str()), 0);
		FILE* notes = fopen(Path("notes.txt").c_str(), "w");
		ASSERT_NE(notes, nullptr);
		fputs("some words\n", notes);
		fclose(notes);
		ASSERT_EQ(mkdir(Path("folder").c_str(), 0755), 0);
		ASSERT_EQ(symlink(Path("folder").c_str(), Path("link-to-folder").c_str()), 0);
		// A relative target is resolved from the link's own directory, so this works whatever the
		// current directory is. The next link names a file that is not made, so the link exists
		// but leads nowhere.
		ASSERT_EQ(symlink("clip.mp4", Path("link-to-movie").c_str()), 0);
		ASSERT_EQ(symlink("gone.mp4", Path("dangling").c_str()), 0);
	}
	static void TearDownTestSuite()
	{
		delete sDir;
		sDir = nullptr;
	}

	static std::string Path(const std::string& leaf) { return *sDir / leaf; }

	// The two targets as the main window makes them, one under the other.
	RecordingWindow* OpenTargets()
	{
		return Open(BRect(100, 100, 300, 400), [&](BView* panel) {
			fMovie = new FileView(BRect(3, 3, 197, 50), "video_view", "Movie File",
				"Drop Movie File Here", "video", new BMessage(VIDEO_SELECTED));
			panel->AddChild(fMovie);
			// The view picks its own height and does not keep the 50 asked for, so the second
			// frame is measured from the bottom the first one really has.
			BRect below(3, fMovie->Frame().bottom + 4, 197, fMovie->Frame().bottom + 50);
			// With no message to send, this target shows a dropped folder but posts nothing, which
			// is why its cases expect a count of 0.
			fFolder = new FileView(below, "dir_view", "Save Here", "Drop Folder To Save",
				kFolderType, nullptr);
			panel->AddChild(fFolder);
		});
	}

	// Drops the entries at a point of the view and waits until all is
	// handled.
	static void Drop(BView* view, BPoint where, const std::vector<std::string>& leaves)
	{
		std::vector<std::string> paths;
		for (const std::string& leaf : leaves)
			paths.push_back(Path(leaf));
		HeadlessScreen::DropPaths(paths, ScreenPoint(view, where));
		Idle();
	}

	static std::string Shown(FileView* view)
	{
		// The text is copied while the view is locked, so a later drop cannot change what the test
		// compares.
		return Locked(view, [&] { return std::string(view->Path()); });
	}

	static TempDir* sDir;
	FileView* fMovie = nullptr;
	FileView* fFolder = nullptr;
};

TempDir* FileViewTest::sDir = nullptr;

TEST_F(FileViewTest, TheFirstEntryOfTheWantedTypeIsShownAndPostedOnce)
{
	struct Case {
		const char* what;
		bool movieTarget;
		std::vector<std::string> dropped;
		std::string shown;  // a leaf, or empty for the text before
		// This is both the count of VIDEO_SELECTED and the count of all messages at the window.
		int32 posted;
	};
	const Case cases[] = {
		{"first not a movie, second one", true, {"notes.txt", "clip.mp4"}, "clip.mp4", 1},
		{"two movies: the first", true, {"other.mp4", "clip.mp4"}, "other.mp4", 1},
		{"no movie", true, {"notes.txt", "folder"}, "", 0},
		{"a link to a movie shows the link", true, {"link-to-movie"}, "link-to-movie", 1},
		{"a dangling link", true, {"dangling"}, "", 0},
		{"a folder where a movie is wanted", true, {"folder", "link-to-folder"}, "", 0},
		{"a movie where a folder is wanted", false, {"clip.mp4", "notes.txt"}, "", 0},
		{"a folder", false, {"notes.txt", "folder"}, "folder", 0},
		{"a link to a folder shows the link", false, {"link-to-folder"}, "link-to-folder", 0},
		{"a dangling link on the folder", false, {"dangling"}, "", 0},
	};
	// A new window for each case puts the prompts back, so no case sees the path left by the one
	// before.
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		RecordingWindow* window = OpenTargets();
		FileView* target = c.movieTarget ? fMovie : fFolder;
		std::string before = Shown(target);
		// What the window received while opening is discarded, so the counts below belong to the
		// drop alone.
		window->Clear();
		Drop(target, Center(target), c.dropped);
		// For "no movie" the leaf is empty, so the prompt read before the drop must still be
		// there.
		EXPECT_EQ(Shown(target), c.shown.empty() ? before : Path(c.shown));
		EXPECT_EQ(window->Count(VIDEO_SELECTED), c.posted);
		// The drop itself ends in the view: the window gets nothing else.
		EXPECT_EQ(int32(window->Messages().size()), c.posted);
		// The target that was not dropped on must still show its own prompt.
		EXPECT_EQ(Shown(c.movieTarget ? fFolder : fMovie),
			c.movieTarget ? "Drop Folder To Save" : "Drop Movie File Here");
		Close(window);
	}
}

TEST_F(FileViewTest, EveryPartOfTheViewTakesTheDrop)
{
	RecordingWindow* window = OpenTargets();
	auto* box = Find<BBox>(window, "box");
	auto* line = Find<ZToolTipStringView>(window, "file");
	ASSERT_NE(box, nullptr);
	ASSERT_NE(line, nullptr);
	// Both targets have children with these names, so the parents are checked to be sure that the
	// box and line found are the movie target's.
	ASSERT_EQ(Locked(box, [&] { return box->Parent(); }), fMovie);
	ASSERT_EQ(Locked(line, [&] { return line->Parent(); }), box);
	BRect bounds = Locked(fMovie, [&] { return fMovie->Bounds(); });
	const std::pair<const char*, BPoint> places[] = {
		{"the path line", ScreenPoint(line, Center(line))},
		{"the box's left border", ScreenPoint(fMovie, BPoint(0, bounds.bottom / 2))},
		{"the box's bottom border", ScreenPoint(fMovie, BPoint(bounds.right / 2, bounds.bottom))},
		{"the label", ScreenPoint(fMovie, BPoint(12, 3))},
	};
	// The count also picks the file: 0, 1, 2, 3 give other, clip, other, clip. Each drop thus
	// changes the shown path, and one that is lost cannot pass on the text of the drop before.
	int32 posted = 0;
	for (const auto& [what, where] : places) {
		SCOPED_TRACE(what);
		const char* leaf = posted % 2 ? "clip.mp4" : "other.mp4";
		HeadlessScreen::DropPaths({Path(leaf)}, where);
		Idle();
		EXPECT_EQ(Shown(fMovie), Path(leaf));
		// The window is not cleared between drops, so the expected count grows by one each time.
		EXPECT_EQ(window->Count(VIDEO_SELECTED), ++posted);
	}
	// The same movie again is taken again.
	Drop(fMovie, Center(fMovie), {"clip.mp4"});
	// The loop ended on clip.mp4 with posted at 4, so both of these drops repeat the path already
	// shown, and the count must still reach 6.
	Drop(fMovie, Center(fMovie), {"clip.mp4"});
	EXPECT_EQ(window->Count(VIDEO_SELECTED), posted + 2);
}

TEST_F(FileViewTest, AnyMessageWithRefsCountsAndOthersEndInTheView)
{
	RecordingWindow* window = OpenTargets();
	// The message goes straight to the view as its handler, with no drag involved.
	auto post = [&](BMessage* message) {
		Locked(window, [&] { EXPECT_EQ(window->PostMessage(message, fMovie), B_OK); });
		Idle();
	};
	BMessage noRefs('abcd');
	// A path given as a string is not an entry ref, so the view must keep its prompt and the
	// window must hear nothing.
	noRefs.AddString("path", Path("clip.mp4").c_str());
	post(&noRefs);
	EXPECT_EQ(Shown(fMovie), "Drop Movie File Here");
	EXPECT_TRUE(window->Messages().empty());

	// Not a drop, another code: the entries are read all the same.
	BMessage opened(four_char_code("RREF"));
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(Path("notes.txt").c_str(), &ref), B_OK);
	opened.AddRef("refs", &ref);
	ASSERT_EQ(get_ref_for_path(Path("clip.mp4").c_str(), &ref), B_OK);
	// AddRef stores its own copy, so the one ref variable can serve for both entries. The text
	// file comes first and has to be passed over.
	opened.AddRef("refs", &ref);
	post(&opened);
	EXPECT_EQ(Shown(fMovie), Path("clip.mp4"));
	EXPECT_EQ(window->Count(VIDEO_SELECTED), 1);
	EXPECT_EQ(window->Messages().size(), 1u);
}

TEST_F(FileViewTest, TheViewIsTwoLinesOfItsFontHighWhateverTheFrame)
{
	font_height height;
	be_plain_font->GetHeight(&height);
	// The leading is left out: a line counts here as ascent plus descent only.
	const float h = height.ascent + height.descent;
	ASSERT_GT(h, 0);
	// The heights asked for lie below, at and far above the resulting one, and all must give the
	// same frame.
	for (float frameHeight : {0.0f, 5.0f, 2 * h + 6, 100.0f, 2000.0f}) {
		SCOPED_TRACE(frameHeight);
		FileView view(BRect(10, 20, 204, 20 + frameHeight), "video_view", "Movie File",
			"Drop Movie File Here", "video", nullptr);
		// Two lines and a margin of 3 above and below: with h at 12 the view is 30 high, and its
		// text line runs from 15 to 27.
		EXPECT_EQ(view.Frame(), BRect(10, 20, 204, 20 + 2 * h + 6));
		BView* box = view.FindView("box");
		BView* line = view.FindView("file");
		ASSERT_NE(box, nullptr);
		ASSERT_NE(line, nullptr);
		EXPECT_EQ(box->Frame(), view.Bounds());
		// One text line inside the box, under its label.
		EXPECT_EQ(line->Frame(), BRect(3, h + 3, 194 - 3, 2 * h + 3));
		// Before any drop, the path is the prompt itself.
		EXPECT_STREQ(view.Path(), "Drop Movie File Here");
	}
}

TEST_F(FileViewTest, ALongPathIsCutOnScreenButKeptWhole)
{
	std::string leaf = "a movie with a name far too long for the line of the box.mp4";
	// The quotes keep a name with spaces as one argument for the shell.
	ASSERT_EQ(std::system(("cp '" + Path("clip.mp4") + "' '" + Path(leaf) + "'").c_str()), 0);
	RecordingWindow* window = OpenTargets();
	Drop(fMovie, Center(fMovie), {leaf});
	EXPECT_EQ(Shown(fMovie), Path(leaf));
	EXPECT_EQ(window->Count(VIDEO_SELECTED), 1);
	// The checks above cover only the whole path; how it is cut is seen in this picture.
	Save(window, "file_view_long_path");
}

} // namespace
