// What the main window does with its messages, over real movies on the
// headless display: loading, the every-n selection, the option fields, the
// preview, and the export of the selected frames into files, each of which
// must be the frame its line names.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <Menu.h>
#include <MenuField.h>
#include <MenuItem.h>

#include <FileView.h>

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

	// Marks a file so that not even its owner may write it, where the file
	// system has such a mark and this process may set it (as root).
	static void Immutable(const fs::path& path, bool on)
	{
		int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
		if (fd < 0)
			return;
		int flags = 0;
		if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
			flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
			ioctl(fd, FS_IOC_SETFLAGS, &flags);
		}
		close(fd);
	}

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
	// Each file gets its name once whole.
	ASSERT_GE(inotify_add_watch(watch, folder.c_str(), IN_MOVED_TO), 0);

	ControlClick({7, 2, 5});
	ExpectNoAlert();
	DoIt();
	ExpectNoAlert();

	// The order in which the files were given their names.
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
	// does not exist here. No file can be made there: that is told once.
	ASSERT_FALSE(fs::exists("Drop Folder To Save"));
	ControlClick({1, 4});
	ExpectNoAlert();
	DoIt();
	ExpectAlerts({"File Creation Failed: no file can be made in the folder Drop Folder To Save "
				  "(No such file or directory)"});
	EXPECT_FALSE(fs::exists("Drop Folder To Save"));

	// A folder removed after it was dropped.
	fs::path removed = fOut / "removed";
	fs::create_directories(removed);
	DropFolder(removed.string());
	fs::remove(removed);
	DoIt();
	ExpectAlerts({"File Creation Failed: no file can be made in the folder " + removed.string()
		+ " (No such file or directory)"});

	// And a file put in its place.
	{
		std::ofstream file(removed);
	}
	DoIt();
	ExpectAlerts({"File Creation Failed: no file can be made in the folder " + removed.string()
		+ " (Not a directory)"});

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

// Failures in the middle of a run: each file that cannot be made, and each
// frame that does not decode, is told in the order of the lines, while no
// later file has its name yet; the frames after it are written all the same.
TEST_F(MainWindowHandling, FailuresAreToldInOrderBeforeAnyLaterFile)
{
	const std::string movie = Movie("damaged.avi");
	OpenWith(movie);
	fs::path folder = fOut / "out";
	fs::create_directories(folder);
	DropFolder(folder.string());
	// A folder under the name of line 3, and a file that cannot be written
	// under that of line 4, where this process can make one so.
	fs::create_directories(folder / "3");
	{
		std::ofstream old(folder / "4", std::ios::binary);
		old << "kept";
	}
	fs::permissions(folder / "4", fs::perms::owner_read | fs::perms::group_read);
	Immutable(folder / "4", true);
	const bool readOnly = access((folder / "4").c_str(), W_OK) != 0;

	Enter("every", "0");
	ControlClick({2, 3, 4, 5, 6, 7, 8});
	ExpectNoAlert();
	DoIt();
	std::vector<std::string> alerts = {"File Creation Failed"};
	std::vector<std::set<std::string>> namedWhileUp = {{"2", "3", "4"}};
	if (readOnly) {
		alerts.push_back("File Creation Failed");
		namedWhileUp.push_back({"2", "3", "4"});
	}
	// The frame that does not decode leaves its file, empty, as before.
	alerts.push_back("Invalid Bitmap");
	namedWhileUp.push_back({"2", "3", "4", "5", "6"});
	// Later frames may be encoded meanwhile, under hidden temporary names.
	auto named = [&] {
		std::set<std::string> names;
		for (const std::string& name : Written(folder)) {
			if (name[0] != '.')
				names.insert(name);
		}
		return names;
	};
	ExpectAlerts(alerts, [&](size_t i) { EXPECT_EQ(named(), namedWhileUp[i]) << i; });
	Immutable(folder / "4", false);

	EXPECT_EQ(Written(folder), (std::set<std::string>{"2", "3", "4", "5", "6", "7", "8"}));
	EXPECT_TRUE(fs::is_directory(folder / "3"));
	if (readOnly) {
		EXPECT_EQ(Slurp((folder / "4").string()), "kept");
	}
	EXPECT_EQ(fs::file_size(folder / "6"), 0u);
	for (int64 frame : {2, 5, 7, 8})
		ExpectFrame(movie, frame, folder / std::to_string(frame));
}

// A disk that fills up in the middle of an image: a 16 KiB file system,
// when the test may make one. No file can be made there any more: that is
// told once, naming the folder, and ends the run. The image that did not
// fit leaves its file empty rather than cut short, and no later one is made.
TEST_F(MainWindowHandling, AFullDiskIsToldOnceAndLeavesNoTruncatedImage)
{
	const std::string movie = Movie("large.mkv");
	OpenWith(movie);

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
	ControlClick({1, 5, 7});
	ExpectNoAlert();
	ASSERT_EQ(Selection(), (std::vector<int32>{1, 5, 7}));
	DoIt();
	ExpectAlerts({"File Creation Failed: no file can be made in the folder " + small.string()
					 + " (No space left on device)"},
		[](size_t) {
			EXPECT_EQ(HeadlessScreen::SaveScreenPNG("AFullDiskIsToldOnce_alert.png"), B_OK);
		});
	EXPECT_EQ(Written(small), (std::set<std::string>{"1"}));
	EXPECT_EQ(fs::file_size(small / "1"), 0u);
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

namespace {

// An HDR movie (PQ, BT.2020) made from a picture of bars shows in the
// preview as the SDR movie of the same bars does, not grey and faded; both
// windows are kept for a look.
TEST_F(MainWindowHandling, AnHdrMovieShowsLikeItsSdrPicture)
{
	const std::string bars = "smptehdbars=size=320x240:rate=25";
	const std::string sdr = (fOut / "bars.mp4").string();
	const std::string hdr = (fOut / "bars-pq.mkv").string();
	ASSERT_TRUE(Shell("ffmpeg -nostdin -v error -y -f lavfi -i " + bars + " -frames:v 2 "
					  "-vf format=yuv420p,setparams=color_primaries=bt709:color_trc=bt709:"
					  "colorspace=bt709:range=tv -threads 1 -c:v libx264 -qp 0 -colorspace bt709 "
					  "-color_primaries bt709 -color_trc bt709 " + Quote(sdr)));
	// FFV1, whose decoder runs no frame threads: the thread sanitizer sees
	// into the kit's threads and not into FFmpeg's hand-overs between its
	// own. No light levels: tone-mapped from 1000 nits.
	ASSERT_TRUE(Shell("ffmpeg -nostdin -v error -y -f lavfi -i " + bars + " -frames:v 2 -vf "
					  "zscale=tin=709:min=709:pin=709:rin=limited:t=smpte2084:m=2020_ncl:p=2020:"
					  "npl=100,format=yuv420p10le,setparams=color_primaries=bt2020:"
					  "color_trc=smpte2084:colorspace=bt2020nc:range=tv -threads 1 -c:v ffv1 "
					  "-color_primaries bt2020 -color_trc smpte2084 -colorspace bt2020nc "
		+ Quote(hdr)));
	Open();
	Widen(405, 360);
	std::vector<std::vector<uint32>> previews;
	for (const std::string& movie : {sdr, hdr}) {
		Load(movie);
		ExpectNoAlert();
		ControlClick({0});
		ExpectNoAlert();
		previews.push_back(PreviewPixels());
		ASSERT_FALSE(previews.back().empty());
		SaveLook(fWindow, movie == sdr ? "-sdr" : "-hdr");
	}
	ASSERT_EQ(previews[0].size(), previews[1].size());
	double apart = 0;
	for (size_t i = 0; i < previews[0].size(); i++) {
		for (int shift : {0, 8, 16})
			apart += std::abs(int((previews[0][i] >> shift) & 0xff)
				- int((previews[1][i] >> shift) & 0xff));
	}
	apart /= 3.0 * double(previews[0].size());
	// Measured: 8.4 levels a colour byte. The curve rolls the brightest
	// bars off a little from a 1000-nit peak, and the preview's scaling
	// starts from other samples at the bars' edges. The grey-brown bars of
	// the matrix alone are tens of levels from the SDR ones.
	EXPECT_LT(apart, 12.0);
}

// A movie and folders named in Japanese, Hebrew and Arabic: the boxes take
// them as they are and show their letters (drawn left to right); the
// pictures are kept for a look. Short paths, so that the names show.
TEST_F(MainWindowHandling, PathsInOtherScriptsShowTheirLetters)
{
	Open();
	const std::string pid = std::to_string(getpid());
	// /tmp/ビデオ<pid>/夏.mkv
	const fs::path movies = "/tmp/\xe3\x83\x93\xe3\x83\x87\xe3\x82\xaa" + pid;
	std::vector<fs::path> made{movies};
	fs::create_directories(movies);
	const std::string movie = (movies / "\xe5\xa4\x8f.mkv").string();
	fs::copy_file(Movie("ten.mkv"), movie, fs::copy_options::overwrite_existing);
	Load(movie);
	EXPECT_EQ(Lines().size(), 10u);
	const char* folders[] = {
		"\xe5\x86\x99\xe7\x9c\x9f",                          // 写真
		"\xd7\xaa\xd7\x9e\xd7\x95\xd7\xa0\xd7\x95\xd7\xaa",  // תמונות
		"\xd8\xb5\xd9\x88\xd8\xb1",                          // صور
	};
	for (size_t i = 0; i < std::size(folders); i++) {
		fs::path folder = "/tmp/" + std::string(folders[i]) + pid;
		made.push_back(folder);
		fs::create_directories(folder);
		DropFolder(folder.string());
		ExpectNoAlert();
		std::string shown;
		Locked(fWindow, [&] { shown = static_cast<FileView*>(View("dir_view"))->Path(); });
		EXPECT_EQ(shown, folder.string());
		SaveLook(fWindow, ("_" + std::to_string(i)).c_str());
	}
	std::error_code error;
	for (const fs::path& path : made)
		fs::remove_all(path, error);
}

} // namespace
