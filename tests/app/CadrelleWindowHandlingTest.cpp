// What the main window does with its messages, over real movies on the
// headless display: loading, the every-n selection, the option fields, the
// preview, and the export of the selected frames into files, each of which
// must be the frame its line names.

#include <sys/inotify.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

#include <Menu.h>
#include <MenuField.h>
#include <MenuItem.h>

#include "MessageCodes.h"
#include "WindowTestSupport.h"

namespace {

using namespace window_test;

class MainWindowHandling : public MainWindowTest {
protected:
	static void SetUpTestSuite()
	{
		MainWindowTest::SetUpTestSuite();
		ASSERT_TRUE(Shell("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=320x240:rate=1 "
						"-frames:v 10 -threads 1 -c:v ffv1 -pix_fmt yuv444p "
			+ Quote(sDir + "/large.mkv")));
		// Long enough that its last frames lie far beyond what the decoder
		// reads ahead, so a file cut short under the window no longer gives
		// them.
		ASSERT_TRUE(Shell("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=320x240:rate=1 "
						"-frames:v 60 -threads 1 -c:v ffv1 -pix_fmt yuv444p "
			+ Quote(sDir + "/sixty.mkv")));
		// Motion JPEG in AVI whose frame 6 is nothing but zeros: it alone
		// does not decode.
		const std::string damaged = sDir + "/damaged.avi";
		ASSERT_TRUE(Shell("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=320x240:rate=1 "
						"-frames:v 10 -threads 1 -c:v mjpeg -q:v 3 " + Quote(damaged)));
		std::string bytes = Slurp(damaged);
		size_t at = 0;
		for (int frame = 0; frame <= 6; frame++) {
			at = bytes.find("00dc", at + 1);
			ASSERT_NE(at, std::string::npos);
			uint32 size = 0;
			memcpy(&size, bytes.data() + at + 4, 4);
			if (size < 1000) {
				frame--;  // an index entry, not a picture
				continue;
			}
			if (frame == 6)
				std::fill(bytes.begin() + long(at + 8), bytes.begin() + long(at + 8 + size), '\0');
		}
		std::ofstream(damaged, std::ios::binary) << bytes;
	}

	// The window widened with the movie loaded, as most cases start.
	void OpenWith(const std::string& movie)
	{
		Open();
		Widen();
		Load(movie);
	}

	// Presses the button as a user does, without waiting: an alert may come.
	void Press(const char* name) { HeadlessScreen::Click(ScreenCenter(View(name))); }

	void DoIt() { Press("doit"); }

	void MarkFormat(const char* label)
	{
		auto* field = static_cast<BMenuField*>(View("MenuField"));
		ASSERT_NE(field, nullptr);
		Locked(fWindow, [&] {
			BMenuItem* item = field->Menu()->FindItem(label);
			ASSERT_NE(item, nullptr) << label;
			item->SetMarked(true);
		});
	}

	void SetFieldText(const char* name, const char* text)
	{
		Locked(fWindow, [&] { Field(name)->SetText(text); });
	}

	// The written file decoded, against cadrelle-split's frame.
	void ExpectFrame(const std::string& movie, int64 frame, const fs::path& file,
		double minimumPSNR = 0)
	{
		SCOPED_TRACE(file.string());
		std::string scratch = (fOut / "scratch").string();
		Frame expected = SplitFrame(movie, frame, scratch);
		ASSERT_FALSE(expected.bytes.empty());
		Frame written = DecodeImage(file.string(), expected.width, expected.height, scratch);
		ASSERT_EQ(written.bytes.size(), expected.bytes.size());
		if (minimumPSNR == 0) {
			EXPECT_TRUE(SamePixels(written, expected)) << "frame " << frame;
			return;
		}
		// Lossy: close to its frame, and closer to it than to the frames
		// beside it, which differ from it only a little.
		const double own = PSNR(written, expected);
		EXPECT_GE(own, minimumPSNR) << "frame " << frame;
		for (int64 other : {frame - 1, frame + 1}) {
			Frame neighbour = SplitFrame(movie, other, scratch);
			if (!neighbour.bytes.empty()) {
				EXPECT_GT(own, PSNR(written, neighbour)) << "frame " << frame << " or " << other;
			}
		}
	}
};

TEST_F(MainWindowHandling, EverySelectsEveryNthFromTheFirst)
{
	Open();
	Widen();
	// On an empty list nothing is selected and nothing is said.
	Enter("every", "2");
	ExpectNoAlert();
	EXPECT_TRUE(Selection().empty());

	Load(Movie("ten.mkv"));
	EXPECT_EQ(Lines().size(), 10u);
	struct Case {
		const char* typed;
		std::vector<int32> selected;
	} cases[] = {
		{"3", {0, 3, 6, 9}},
		{"1", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
		{"10", {0}},
		{"25", {0}},
		{"0", {}},
		{"", {}},
		{"4", {0, 4, 8}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(std::string("every \"") + c.typed + "\"");
		Enter("every", c.typed);
		ExpectNoAlert();
		EXPECT_EQ(Selection(), c.selected);
	}
}

TEST_F(MainWindowHandling, OptionFieldsNameTheLines)
{
	Open();
	Widen();
	Load(Movie("four.mkv"));
	Enter("prefix", "shot_");
	Enter("initial_number", "98");
	Enter("suffix", ".tga");
	WaitIdle();
	EXPECT_EQ(Lines(), (std::vector<std::string>{"shot_98.tga", "shot_99.tga", "shot_100.tga",
		"shot_101.tga"}));

	// An empty number counts as 0; a negative one (which cannot be typed,
	// but may be pasted in) is ignored.
	Enter("initial_number", "");
	WaitIdle();
	EXPECT_EQ(Lines().front(), "shot_0.tga");
	Enter("initial_number", "7");
	WaitIdle();
	SetFieldText("initial_number", "-5");
	fWindow->PostMessage(INIT_NUM_CHANGED);
	WaitIdle();
	EXPECT_EQ(Lines().front(), "shot_7.tga");

	Enter("prefix", "");
	Enter("suffix", "");
	WaitIdle();
	EXPECT_EQ(Lines(), (std::vector<std::string>{"7", "8", "9", "10"}));

	// A code the window does not know changes nothing, nor does
	// TOGGLE_OPTION.
	fWindow->PostMessage(TOGGLE_OPTION);
	fWindow->PostMessage(four_char_code("zzzz"));
	ExpectNoAlert();
	EXPECT_EQ(Lines().size(), 4u);
}

TEST_F(MainWindowHandling, AMovieThatFailsKeepsTheListAndIsToldAgain)
{
	Open();
	Widen();
	// Without a movie a selection change cannot happen; the export says so.
	DoIt();
	ExpectAlerts({"Please select valid movie"});

	Load(Movie("ten.mkv"));
	ControlClick({2});
	ExpectNoAlert();
	std::vector<std::string> lines = Lines();

	Drop("video_view", Movie("broken.mp4"));
	ExpectAlerts({"Invalid Movie File ... maybe"});
	EXPECT_EQ(Lines(), lines);
	EXPECT_EQ(Selection(), (std::vector<int32>{2}));

	// Every later selection change and every export is told again, and
	// nothing is written.
	DropFolder(fOut.string());
	ControlClick({4});
	ExpectAlerts({"Invalid Movie File ... maybe"});
	ControlClick({6});
	ExpectAlerts({"Invalid Movie File ... maybe"});
	DoIt();
	ExpectAlerts({"Invalid Movie File ... maybe"});
	EXPECT_TRUE(Written(fOut).empty());

	// A path that no longer resolves leaves no movie at all.
	fs::path away = fOut / "away";
	fs::create_directories(away);
	std::string gone = (away / "ten.mkv").string();
	fs::copy_file(Movie("ten.mkv"), gone);
	Load(gone);
	fs::remove_all(away);
	fWindow->PostMessage(VIDEO_SELECTED);
	ExpectAlerts({"Couldn't get path for movie"});
	DoIt();
	ExpectAlerts({"Please select valid movie"});

	// The same movie dropped again is loaded from scratch: the list is
	// made again and nothing is selected.
	Load(Movie("ten.mkv"));
	ControlClick({1, 3});
	ExpectNoAlert();
	EXPECT_EQ(Selection(), (std::vector<int32>{1, 3}));
	Load(Movie("ten.mkv"));
	EXPECT_TRUE(Selection().empty());
	EXPECT_EQ(Lines().size(), 10u);
}

// The first selected frame fills the whole box; a frame that does not
// decode is told and leaves the earlier one; a frame the box already shows
// is not decoded again, so "every 1" costs one decode however long the
// movie.
TEST_F(MainWindowHandling, PreviewShowsTheFirstSelectedFrameDecodedOnce)
{
	Open();
	Widen();
	std::vector<uint32> empty = PreviewPixels();
	ASSERT_FALSE(empty.empty());
	const uint32 background = empty.front();

	std::string movie = CopyOf("sixty.mkv");
	Load(movie);
	ControlClick({3});
	ExpectNoAlert();
	std::vector<uint32> three = PreviewPixels();
	SaveLook(fWindow, "_frame3");
	// The whole box is covered, the frame stretched to its square.
	size_t uncovered = size_t(std::count(three.begin(), three.end(), background));
	EXPECT_LT(uncovered, three.size() / 50);
	EXPECT_NE(three, empty);

	ControlClick({1});
	ExpectNoAlert();
	std::vector<uint32> one = PreviewPixels();
	EXPECT_NE(one, three);
	Enter("every", "1");
	ExpectNoAlert();
	std::vector<uint32> zero = PreviewPixels();
	EXPECT_NE(zero, one);

	// From now on every decode fails: the file is gone from under the
	// window. Selections that start with the shown frame decode nothing.
	ASSERT_EQ(truncate(movie.c_str(), 0), 0);
	Enter("every", "0");
	ExpectNoAlert();
	Enter("every", "1");
	ExpectNoAlert();
	EXPECT_EQ(Selection().size(), 60u);
	Enter("every", "0");
	ControlClick({0});
	ExpectNoAlert();
	EXPECT_EQ(PreviewPixels(), zero);

	// Any other frame is decoded, fails, and leaves the shown one.
	Enter("every", "0");
	ControlClick({55});
	ExpectAlerts({"Invalid Bitmap"});
	EXPECT_EQ(PreviewPixels(), zero);
}

TEST_F(MainWindowHandling, AFrameThatDoesNotDecodeIsToldAndLeavesThePreview)
{
	OpenWith(Movie("damaged.avi"));
	ControlClick({2});
	ExpectNoAlert();
	std::vector<uint32> two = PreviewPixels();
	Enter("every", "0");
	ControlClick({6});
	ExpectAlerts({"Invalid Bitmap"});
	EXPECT_EQ(PreviewPixels(), two);
	// The frames after it still decode.
	Enter("every", "0");
	ControlClick({7});
	ExpectNoAlert();
	EXPECT_NE(PreviewPixels(), two);
}

TEST_F(MainWindowHandling, ExportWritesEachSelectedFrameInIndexOrder)
{
	const std::string movie = Movie("ten.mkv");
	OpenWith(movie);
	fs::path folder = fOut / "out";
	fs::create_directories(folder);
	DropFolder(folder.string());

	int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
	ASSERT_GE(watch, 0);
	ASSERT_GE(inotify_add_watch(watch, folder.c_str(), IN_CLOSE_WRITE), 0);

	ControlClick({7, 2, 5});
	ExpectNoAlert();
	DoIt();
	ExpectNoAlert();

	// The order in which the files were finished.
	std::vector<std::string> order;
	alignas(inotify_event) char buffer[4096];
	ssize_t size = read(watch, buffer, sizeof buffer);
	for (ssize_t at = 0; at < size;) {
		const inotify_event* event = reinterpret_cast<const inotify_event*>(buffer + at);
		if (event->len)
			order.push_back(event->name);
		at += ssize_t(sizeof(inotify_event) + event->len);
	}
	close(watch);
	EXPECT_EQ(order, (std::vector<std::string>{"2", "5", "7"}));
	EXPECT_EQ(Written(folder), (std::set<std::string>{"2", "5", "7"}));
	for (int64 frame : {2, 5, 7})
		ExpectFrame(movie, frame, folder / std::to_string(frame));

	// The run changed nothing in the window; a second run writes the same
	// files again, now in a lossy format: each within 25 dB of its frame (a
	// small, busy picture at the translator's default quality).
	EXPECT_EQ(Selection(), (std::vector<int32>{2, 5, 7}));
	MarkFormat("JPEG image");
	Enter("suffix", ".jpg");
	ExpectNoAlert();
	EXPECT_TRUE(Selection().empty());
	ControlClick({0, 9});
	ExpectNoAlert();
	EXPECT_EQ(Selection(), (std::vector<int32>{0, 9}));
	DoIt();
	ExpectNoAlert();
	EXPECT_EQ(Written(folder), (std::set<std::string>{"0.jpg", "9.jpg", "2", "5", "7"}));
	ExpectFrame(movie, 0, folder / "0.jpg", 25);
	ExpectFrame(movie, 9, folder / "9.jpg", 25);
}

TEST_F(MainWindowHandling, ExportLinesFailAlone)
{
	const std::string movie = Movie("ten.mkv");
	OpenWith(movie);

	// Nothing selected: nothing is written and nothing said.
	fs::path folder = fOut / "out";
	fs::create_directories(folder);
	DoIt();
	ExpectNoAlert();

	// No folder dropped yet: the prompt is taken as a folder name, which
	// does not exist here.
	ASSERT_FALSE(fs::exists("Drop Folder To Save"));
	ControlClick({1, 4});
	ExpectNoAlert();
	DoIt();
	ExpectAlerts({"File Creation Failed", "File Creation Failed"});
	EXPECT_FALSE(fs::exists("Drop Folder To Save"));

	// A folder removed after it was dropped.
	fs::path removed = fOut / "removed";
	fs::create_directories(removed);
	DropFolder(removed.string());
	fs::remove(removed);
	DoIt();
	ExpectAlerts({"File Creation Failed", "File Creation Failed"});

	// A name reaching into a subfolder: written where the subfolder
	// exists, refused where it does not.
	DropFolder(folder.string());
	fs::create_directories(folder / "there");
	Enter("prefix", "there/");
	ControlClick({1, 4});
	ExpectNoAlert();
	DoIt();
	ExpectNoAlert();
	EXPECT_EQ(Written(folder / "there"), (std::set<std::string>{"1", "4"}));
	Enter("prefix", "missing/");
	ControlClick({1});
	ExpectNoAlert();
	DoIt();
	ExpectAlerts({"File Creation Failed"});
	EXPECT_FALSE(fs::exists(folder / "missing"));

	// A longer file of the same name holds the new image alone.
	Enter("prefix", "");
	{
		std::ofstream old(folder / "3", std::ios::binary);
		old << std::string(1 << 20, 'x');
	}
	ControlClick({3});
	ExpectNoAlert();
	DoIt();
	ExpectNoAlert();
	EXPECT_LT(fs::file_size(folder / "3"), 1u << 20);
	ExpectFrame(movie, 3, folder / "3");
}

// A write that fails for want of space is told, naming the file, and
// leaves the file empty rather than an image cut short; the run goes on.
TEST_F(MainWindowHandling, AFullDiskIsToldAndLeavesNoTruncatedImage)
{
	const std::string movie = Movie("large.mkv");
	OpenWith(movie);

	// A destination that takes nothing: the line named 2 leads to
	// /dev/full; the line after it goes on as usual.
	fs::path folder = fOut / "out";
	fs::create_directories(folder);
	DropFolder(folder.string());
	const bool haveFull = access("/dev/full", W_OK) == 0;
	if (haveFull)
		fs::create_symlink("/dev/full", folder / "2");
	ControlClick({2, 5});
	ExpectNoAlert();
	DoIt();
	if (haveFull)
		ExpectAlerts({"Couldn't write image file " + (folder / "2").string()
			+ ": No space left on device"});
	else
		ExpectNoAlert();
	ExpectFrame(movie, 5, folder / "5");

	// A disk that fills up in the middle of an image: a 16 KiB file system,
	// when the test may make one.
	fs::path small = fOut / "small";
	fs::create_directories(small);
	if (mount("tmpfs", small.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16k") != 0)
		GTEST_SKIP() << "no small file system to fill: " << strerror(errno);
	// Gone with the test, however it ends.
	struct Unmount {
		std::string path;
		~Unmount() { umount2(path.c_str(), MNT_DETACH); }
	} unmount{small.string()};
	DropFolder(small.string());
	ControlClick({2, 1});
	ExpectNoAlert();
	ASSERT_EQ(Selection(), (std::vector<int32>{1, 5}));
	DoIt();
	ExpectAlerts({"Couldn't write image file " + (small / "1").string()
			+ ": No space left on device",
		"Couldn't write image file " + (small / "5").string() + ": No space left on device"});
	EXPECT_EQ(Written(small), (std::set<std::string>{"1", "5"}));
	EXPECT_EQ(fs::file_size(small / "1"), 0u);
	EXPECT_EQ(fs::file_size(small / "5"), 0u);
}

} // namespace

namespace {

// The window as the README shows it: widened, a movie and a folder dropped,
// frames picked with "Every x frame", the first of them in the preview.
// docs/make_screenshot.sh keeps the picture this saves.
TEST_F(MainWindowHandling, ReadmeScreenshot)
{
	Open();
	Widen(405, 360);
	fs::path movies = fOut / "Movies";
	fs::create_directories(movies);
	const std::string movie = (movies / "clip.mkv").string();
	fs::copy_file(Movie("large.mkv"), movie);
	fs::path folder = fOut / "Frames";
	fs::create_directories(folder);
	Load(movie);
	DropFolder(folder.string());
	Enter("prefix", "clip_");
	Enter("suffix", ".png");
	Enter("every", "3");
	ExpectNoAlert();
	ControlClick({1});
	ExpectNoAlert();
	EXPECT_EQ(Selection(), (std::vector<int32>{0, 1, 3, 6, 9}));
	std::vector<uint32> preview = PreviewPixels();
	ASSERT_FALSE(preview.empty());
	EXPECT_NE(std::count(preview.begin(), preview.end(), preview.front()),
		std::ptrdiff_t(preview.size()));
	SaveLook(fWindow);
}

} // namespace
