// The whole job done in the real program on a real X server, with a window
// manager, driven as a user drives it: a movie and a folder dragged in from
// another program, the window widened, "5" typed into "Every x frame", a
// line added with Control held, JPEG picked from the format menu with the
// pointer, "Do It!" clicked. The folder then holds the frames, each the
// right one. An invalid movie shows its alert, which Enter dismisses.
//
// Where to point is learnt from the same window laid out on the headless
// display, with the same fonts. A screenshot of each step is kept beside the
// test program (MainWindowXvfb_*.png).

#include <chrono>
#include <map>
#include <thread>

#include <Button.h>
#include <Menu.h>
#include <MenuField.h>

#include "WindowTestSupport.h"
#include "XvfbSession.h"

namespace {

using namespace window_test;
using namespace std::chrono_literals;

// What the window shows in the rectangle, as 0xRRGGBB.
std::vector<uint32_t> grab(xvfb::Client& client, Window window, BRect r)
{
	return client.Grab(window, int(r.left), int(r.top), int(r.right - r.left) + 1,
		int(r.bottom - r.top) + 1);
}

using xvfb::WaitUntil;

// Frames of views in the window's content, as the layout makes them.
struct Layout {
	std::map<std::string, BRect> views;
	BRect line0;
	BRect line1;
};

class MainWindowXvfb : public MainWindowTest {
protected:
	Layout Learn(const std::string& movie)
	{
		Layout layout;
		Open();
		Widen(kWidth, kHeight);
		Load(movie);
		Locked(fWindow, [&] {
			for (const char* name : {"video_view", "dir_view", "list", "every", "selector",
					 "doit", "image"}) {
				BView* view = fWindow->FindView(name);
				layout.views[name] = view->ConvertToScreen(view->Bounds())
					.OffsetByCopy(-fWindow->Frame().left, -fWindow->Frame().top);
			}
			auto* list = static_cast<BListView*>(fWindow->FindView("list"));
			BPoint origin = list->ConvertToScreen(BPoint(0, 0));
			origin -= fWindow->Frame().LeftTop();
			layout.line0 = list->ItemFrame(0).OffsetByCopy(origin.x, origin.y);
			layout.line1 = list->ItemFrame(1).OffsetByCopy(origin.x, origin.y);
		});
		QuitWindow(fWindow);
		fWindow = nullptr;
		return layout;
	}

	static constexpr float kWidth = 420;
	static constexpr float kHeight = 360;
};

TEST_F(MainWindowXvfb, TheWholeJobByPointerAndKeyboard)
{
	const std::string movie = (fOut / "thirty.mkv").string();
	ASSERT_TRUE(Shell("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=160x120:rate=2 "
					"-frames:v 30 -threads 1 -c:v ffv1 -pix_fmt yuv444p " + Quote(movie)));
	const Layout layout = Learn(movie);

	xvfb::Session session(xvfb::Session::kOpenbox);
	if (std::string why = session.Start(); !why.empty())
		GTEST_SKIP() << why;
	if (xvfb::find_program("xdotool").empty())
		GTEST_SKIP() << "xdotool is not installed";
	ASSERT_EQ(session.Connect(), "");
	xvfb::Client& client = session.TestClient();
	const std::string display = session.DisplayVariable();

	auto x = [&](const std::string& arguments) {
		return Shell(display + " xdotool " + arguments);
	};
	int step = 0;
	auto shot = [&](const char* what) {
		std::string name = "MainWindowXvfb_" + std::to_string(++step) + "_" + what + ".png";
		Shell("import -display " + session.Name() + " -window root " + Quote(name));
	};

	xvfb::Process program;
	ASSERT_TRUE(program.Start({CADRELLE_PROGRAM}, {display, "WAYLAND_DISPLAY",
		"CADRELLE_BACKEND"}));
	Window window = client.WaitForWindow("Cadrelle", 20s);
	ASSERT_NE(window, 0u);
	const Window frame = client.TopLevel(window);
	ASSERT_NE(frame, window) << "the window manager gave the window no frame";
	ASSERT_TRUE(WaitUntil([&] { return client.FocusWithin(frame); }, 10s));
	ASSERT_TRUE(WaitUntil([&] { return client.Drawn(window); }, 10s));
	shot("started");

	// Widened and made taller by dragging the frame's lower right corner,
	// as a user does.
	int wx, wy, width, height;
	ASSERT_TRUE(client.Geometry(window, &wx, &wy, &width, &height));
	int fx, fy, fw, fh;
	ASSERT_TRUE(client.Geometry(frame, &fx, &fy, &fw, &fh));
	const int cornerX = fx + fw - 2;
	const int cornerY = fy + fh - 2;
	// The hand moves on in steps, as the manager takes its pointer grab.
	const int toX = cornerX + int(kWidth) + 1 - width;
	const int toY = cornerY + int(kHeight) + 1 - height;
	ASSERT_TRUE(x("mousemove --sync " + std::to_string(cornerX) + " " + std::to_string(cornerY)
		+ " mousedown 1 sleep 0.1 mousemove --sync " + std::to_string((cornerX + toX) / 2) + " "
		+ std::to_string((cornerY + toY) / 2) + " sleep 0.1 mousemove --sync "
		+ std::to_string(toX) + " " + std::to_string(toY) + " sleep 0.1 mouseup 1"));
	ASSERT_TRUE(WaitUntil([&] {
		return client.Geometry(window, &wx, &wy, &width, &height) && width == int(kWidth) + 1
			&& height == int(kHeight) + 1;
	}, 10s)) << "the window is " << width << " by " << height;
	shot("widened");

	// The movie and the folder, dragged in from another program.
	fs::path folder = fOut / "frames";
	fs::create_directories(folder);
	auto at = [&](const char* view, float across = 0.5f) {
		BRect r = layout.views.at(view);
		return std::make_pair(wx + int(r.left + (r.right - r.left) * across),
			wy + int((r.top + r.bottom) / 2));
	};
	auto point = [](std::pair<int, int> p) {
		return std::to_string(p.first) + " " + std::to_string(p.second);
	};
	std::vector<uint32_t> emptyLine = grab(client, window, layout.line1);
	auto [mx, my] = at("video_view");
	ASSERT_EQ(client.DropFiles({movie}, mx, my), "");
	auto [dx, dy] = at("dir_view");
	ASSERT_EQ(client.DropFiles({folder.string()}, dx, dy), "");
	// The list fills: its second line is drawn once it exists.
	ASSERT_TRUE(WaitUntil([&] { return grab(client, window, layout.line1) != emptyLine; }, 10s));
	shot("dropped");

	// "5" and Enter in "Every x frame" (its text field is its right part),
	// then line 1 added with Control held.
	std::vector<uint32_t> emptyBox = grab(client, window, layout.views.at("image"));
	ASSERT_TRUE(x("mousemove --sync " + point(at("every", 0.8f)) + " click 1"));
	ASSERT_TRUE(x("key --delay 30 ctrl+a BackSpace 5 Return"));
	BRect line1 = layout.line1.OffsetByCopy(wx, wy);
	ASSERT_TRUE(x("mousemove --sync " + std::to_string(int(line1.left + 20)) + " "
		+ std::to_string(int((line1.top + line1.bottom) / 2)) + " keydown ctrl click 1 keyup ctrl"));
	ASSERT_TRUE(WaitUntil([&] {
		return grab(client, window, layout.views.at("image")) != emptyBox;
	}, 10s)) << "no preview";
	shot("selected");

	// The format menu opened and "JPEG image" picked with the pointer: the
	// menu lists the formats in cadrelle-split's order.
	std::string formats = (fOut / "formats").string();
	ASSERT_TRUE(Shell(std::string(CADRELLE_SPLIT) + " --list-formats > " + Quote(formats)));
	std::vector<std::string> names;
	{
		std::ifstream in(formats);
		for (std::string line; std::getline(in, line);)
			names.push_back(line.substr(0, line.find('\t')));
	}
	auto jpeg = std::find(names.begin(), names.end(), "JPEG image");
	ASSERT_NE(jpeg, names.end());
	std::set<Window> before = client.Shown();
	ASSERT_TRUE(x("mousemove --sync " + point(at("selector", 0.7f)) + " click 1"));
	Window menu = 0;
	ASSERT_TRUE(WaitUntil([&] { return (menu = client.NewlyShown(before)) != 0; }, 10s))
		<< "the menu did not open";
	shot("menu");
	int px, py, pw, ph;
	ASSERT_TRUE(client.Geometry(menu, &px, &py, &pw, &ph));
	const int row = ph / int(names.size());
	const int index = int(jpeg - names.begin());
	ASSERT_TRUE(x("mousemove --sync " + std::to_string(px + pw / 2) + " "
		+ std::to_string(py + row * index + row / 2) + " click 1"));
	ASSERT_TRUE(client.WaitMapped(menu, false, 10s));
	shot("jpeg");

	// "Do It!".
	ASSERT_TRUE(x("mousemove --sync " + point(at("doit")) + " click 1"));
	const std::set<std::string> expected = {"0", "1", "5", "10", "15", "20", "25"};
	ASSERT_TRUE(WaitUntil([&] { return Written(folder) == expected; }, 20s))
		<< Written(folder).size() << " files";
	for (const std::string& name : expected) {
		SCOPED_TRACE(name);
		const std::string scratch = (fOut / "scratch").string();
		Frame want = SplitFrame(movie, std::stoll(name), scratch);
		// Each file is read once it is whole.
		Frame got;
		ASSERT_TRUE(WaitUntil([&] {
			got = DecodeImage((folder / name).string(), want.width, want.height, scratch);
			return got.bytes.size() == want.bytes.size();
		}, 10s));
		// JPEG at its default quality, on a small and busy picture: close
		// to its frame, and closer to it than to the frames beside it.
		const double own = PSNR(got, want);
		EXPECT_GE(own, 25);
		for (long long other : {std::stoll(name) - 1, std::stoll(name) + 1}) {
			Frame neighbour = SplitFrame(movie, other, scratch);
			if (!neighbour.bytes.empty()) {
				EXPECT_GT(own, PSNR(got, neighbour)) << "or frame " << other;
			}
		}
		EXPECT_EQ(Slurp((folder / name).string()).substr(0, 3), "\xff\xd8\xff");
	}
	shot("written");

	// The folder gone from under the window: one alert says so for all seven
	// frames, and the run ends there.
	fs::rename(folder, fOut / "frames-moved");
	before = client.Shown();
	ASSERT_TRUE(x("mousemove --sync " + point(at("doit")) + " click 1"));
	Window folderAlert = 0;
	ASSERT_TRUE(WaitUntil([&] { return (folderAlert = client.NewlyShown(before)) != 0; }, 10s))
		<< "no alert";
	ASSERT_TRUE(WaitUntil([&] { return client.FocusWithin(folderAlert); }, 10s));
	// The alert's own window, inside the frame the manager gave it.
	const Window folderAlertContent = client.Focus();
	ASSERT_TRUE(WaitUntil([&] { return client.Drawn(folderAlertContent); }, 10s));
	// An X window not yet painted shows what lies beneath it, which Drawn
	// takes for drawn: the picture is taken once the alert has had time.
	std::this_thread::sleep_for(1s);
	shot("folder_gone");
	ASSERT_TRUE(x("key Return"));
	ASSERT_TRUE(client.WaitMapped(folderAlert, false, 10s));
	before = client.Shown();
	EXPECT_FALSE(WaitUntil([&] { return client.NewlyShown(before) != 0; }, 2s))
		<< "a second alert came";
	EXPECT_FALSE(fs::exists(folder));

	// An invalid movie: its alert, and Enter takes it away.
	before = client.Shown();
	ASSERT_EQ(client.DropFiles({Movie("broken.mp4")}, mx, my), "");
	Window alert = 0;
	ASSERT_TRUE(WaitUntil([&] { return (alert = client.NewlyShown(before)) != 0; }, 10s))
		<< "no alert";
	ASSERT_TRUE(WaitUntil([&] { return client.FocusWithin(alert); }, 10s));
	ASSERT_TRUE(WaitUntil([&] { return client.Drawn(alert); }, 10s));
	std::this_thread::sleep_for(1s);
	shot("alert");
	ASSERT_TRUE(x("key Return"));
	ASSERT_TRUE(client.WaitMapped(alert, false, 10s));
	shot("dismissed");

	client.Close(window);
	EXPECT_EQ(program.Wait(20s), 0);
}

// An alert is a dialog of the window that raised it, to the window manager
// too: transient for it, of the dialog type, named after the program (its
// own title is empty), over the middle of it and above it. A click on the
// window brings the alert back over it with the focus, rather than leaving
// it hidden behind a window that ignores the click.
TEST_F(MainWindowXvfb, AnAlertIsADialogOverItsWindow)
{
	const std::string movie = (fOut / "short.mkv").string();
	ASSERT_TRUE(Shell("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=160x120:rate=2 "
					"-frames:v 4 -c:v ffv1 -threads 1 " + Quote(movie)));
	const Layout layout = Learn(movie);

	xvfb::Session session(xvfb::Session::kOpenbox);
	if (std::string why = session.Start(); !why.empty())
		GTEST_SKIP() << why;
	if (xvfb::find_program("xdotool").empty())
		GTEST_SKIP() << "xdotool is not installed";
	ASSERT_EQ(session.Connect(), "");
	xvfb::Client& client = session.TestClient();
	const std::string display = session.DisplayVariable();
	auto shot = [&](const char* what) {
		Shell("import -display " + session.Name() + " -window root "
			+ Quote(std::string("AlertXvfb_") + what + ".png"));
	};

	xvfb::Process program;
	ASSERT_TRUE(program.Start({CADRELLE_PROGRAM}, {display, "WAYLAND_DISPLAY",
		"CADRELLE_BACKEND"}));
	Window window = client.WaitForWindow("Cadrelle", 20s);
	ASSERT_NE(window, 0u);
	const Window frame = client.TopLevel(window);
	ASSERT_TRUE(WaitUntil([&] { return client.Drawn(window); }, 10s));
	int wx, wy, width, height;
	ASSERT_TRUE(client.Geometry(window, &wx, &wy, &width, &height));

	std::set<Window> before = client.Shown();
	BRect box = layout.views.at("video_view");
	ASSERT_EQ(client.DropFiles({Movie("broken.mp4")}, wx + int((box.left + box.right) / 2),
		wy + int((box.top + box.bottom) / 2)), "");
	Window alertFrame = 0;
	ASSERT_TRUE(WaitUntil([&] { return (alertFrame = client.NewlyShown(before)) != 0; }, 10s))
		<< "no alert";
	ASSERT_NE(alertFrame, frame);
	// The alert's own window, in the frame the manager gave it.
	ASSERT_TRUE(WaitUntil([&] { return client.FocusWithin(alertFrame); }, 10s));
	const Window alert = client.Focus();
	ASSERT_EQ(client.TopLevel(alert), alertFrame);
	ASSERT_TRUE(WaitUntil([&] { return client.Drawn(alert); }, 10s));
	// The manager's frame and raise may expose it once more.
	std::this_thread::sleep_for(300ms);

	EXPECT_EQ(client.TransientFor(alert), window);
	std::vector<std::string> types = client.AtomNames(alert, "_NET_WM_WINDOW_TYPE");
	EXPECT_NE(std::find(types.begin(), types.end(), "_NET_WM_WINDOW_TYPE_DIALOG"), types.end());
	EXPECT_EQ(client.Title(alert), "Cadrelle");
	EXPECT_TRUE(client.StackedAbove(alertFrame, frame));
	int ax, ay, aw, ah;
	ASSERT_TRUE(client.Geometry(alert, &ax, &ay, &aw, &ah));
	EXPECT_NEAR(ax + aw / 2, wx + width / 2, 2);
	// Down by at most the title bar: the manager puts a window's frame,
	// not its content, where it is asked to before it knows its frame.
	int fx, fy, fw, fh;
	ASSERT_TRUE(client.Geometry(frame, &fx, &fy, &fw, &fh));
	EXPECT_NEAR(ay + ah / 2, wy + height / 2, wy - fy + 2);
	shot("1_over_its_window");

	// The window clicked where the alert leaves it uncovered: the manager
	// raises the window, and the alert comes back over it with the focus.
	ASSERT_TRUE(Shell(display + " xdotool mousemove --sync " + std::to_string(wx + 20) + " "
		+ std::to_string(wy + 10) + " click 1"));
	ASSERT_TRUE(WaitUntil([&] {
		return client.StackedAbove(alertFrame, frame) && client.FocusWithin(alertFrame);
	}, 10s)) << "the alert stays behind its window";
	// And stays there.
	std::this_thread::sleep_for(500ms);
	EXPECT_TRUE(client.StackedAbove(alertFrame, frame));
	EXPECT_TRUE(client.FocusWithin(alertFrame));
	shot("2_after_a_click_on_the_window");

	ASSERT_TRUE(Shell(display + " xdotool key Return"));
	ASSERT_TRUE(client.WaitMapped(alert, false, 10s));
	client.Close(window);
	EXPECT_EQ(program.Wait(20s), 0);
}

// While files are dragged over the window, the drag source hears whether a
// drop there would be taken: a movie over "Movie File" and a folder over
// "Save Here" would, a folder over "Movie File", a movie over "Save Here"
// or anything over the list would not. The drops themselves are as before.
TEST_F(MainWindowXvfb, DragsOverTheWindowAreAcceptedOnlyWhereTheDropWouldBeTaken)
{
	const std::string movie = (fOut / "short.mkv").string();
	ASSERT_TRUE(Shell("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=160x120:rate=2 "
					"-frames:v 4 -c:v ffv1 -threads 1 " + Quote(movie)));
	const Layout layout = Learn(movie);
	fs::path folder = fOut / "frames";
	fs::create_directories(folder);

	xvfb::Session session(xvfb::Session::kOpenbox);
	if (std::string why = session.Start(); !why.empty())
		GTEST_SKIP() << why;
	ASSERT_EQ(session.Connect(), "");
	xvfb::Client& client = session.TestClient();
	xvfb::Process program;
	ASSERT_TRUE(program.Start({CADRELLE_PROGRAM}, {session.DisplayVariable(), "WAYLAND_DISPLAY",
		"CADRELLE_BACKEND"}));
	Window window = client.WaitForWindow("Cadrelle", 20s);
	ASSERT_NE(window, 0u);
	ASSERT_TRUE(WaitUntil([&] { return client.Drawn(window); }, 10s));
	int wx, wy, width, height;
	ASSERT_TRUE(client.Geometry(window, &wx, &wy, &width, &height));
	auto at = [&](const char* view) {
		BRect r = layout.views.at(view);
		return std::make_pair(wx + int((r.left + r.right) / 2), wy + int((r.top + r.bottom) / 2));
	};

	const struct Case {
		const char* what;
		std::string path;
		const char* view;
		int answer;
	} cases[] = {
		{"a movie over Movie File", movie, "video_view", 1},
		{"a folder over Movie File", folder.string(), "video_view", 0},
		{"a folder over Save Here", folder.string(), "dir_view", 1},
		{"a movie over Save Here", movie, "dir_view", 0},
		{"a movie over the list", movie, "list", 0},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		auto [x, y] = at(c.view);
		EXPECT_EQ(client.DragOver({c.path}, x, y, 1500ms), c.answer);
	}

	// Dropped where they are taken, they are taken as before.
	std::vector<uint32_t> emptyLine = grab(client, window, layout.line1);
	auto [mx, my] = at("video_view");
	ASSERT_EQ(client.DropFiles({movie}, mx, my), "");
	auto [dx, dy] = at("dir_view");
	ASSERT_EQ(client.DropFiles({folder.string()}, dx, dy), "");
	ASSERT_TRUE(WaitUntil([&] { return grab(client, window, layout.line1) != emptyLine; }, 10s))
		<< "the movie was not taken";
	Shell("import -display " + session.Name() + " -window root DragXvfb_taken.png");

	client.Close(window);
	EXPECT_EQ(program.Wait(20s), 0);
}

} // namespace
