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

// What the test asks the X server beyond what a file manager does: is a
// window manager running, which top-level windows are shown, where the focus
// is, what a window shows.
class Desktop {
public:
	explicit Desktop(const std::string& name)
	{
		fDisplay = XOpenDisplay(name.c_str());
		if (fDisplay)
			fRoot = DefaultRootWindow(fDisplay);
	}
	~Desktop()
	{
		if (fDisplay)
			XCloseDisplay(fDisplay);
	}
	Desktop(const Desktop&) = delete;
	Desktop& operator=(const Desktop&) = delete;

	bool IsValid() const { return fDisplay != nullptr; }

	bool HasManager()
	{
		Atom check = XInternAtom(fDisplay, "_NET_SUPPORTING_WM_CHECK", False);
		Atom type;
		int format;
		unsigned long count, after;
		unsigned char* data = nullptr;
		bool found = XGetWindowProperty(fDisplay, fRoot, check, 0, 1, False, AnyPropertyType,
						 &type, &format, &count, &after, &data) == Success
			&& data && count == 1;
		if (data)
			XFree(data);
		return found;
	}

	// The children of the root that are on screen.
	std::set<Window> Shown()
	{
		std::set<Window> shown;
		Window root, parent, *children = nullptr;
		unsigned int count = 0;
		if (XQueryTree(fDisplay, fRoot, &root, &parent, &children, &count)) {
			for (unsigned int i = 0; i < count; i++) {
				XWindowAttributes attributes;
				if (XGetWindowAttributes(fDisplay, children[i], &attributes)
					&& attributes.map_state == IsViewable)
					shown.insert(children[i]);
			}
			if (children)
				XFree(children);
		}
		return shown;
	}

	Window NewlyShown(const std::set<Window>& before)
	{
		for (Window window : Shown()) {
			if (before.count(window) == 0)
				return window;
		}
		return 0;
	}

	// The child of the root that holds the window: the manager's frame.
	Window TopLevel(Window window)
	{
		for (;;) {
			Window root, parent, *children = nullptr;
			unsigned int count = 0;
			if (!XQueryTree(fDisplay, window, &root, &parent, &children, &count))
				return 0;
			if (children)
				XFree(children);
			if (parent == fRoot || parent == 0)
				return window;
			window = parent;
		}
	}

	bool FocusWithin(Window top)
	{
		Window focus = 0;
		int revert;
		XGetInputFocus(fDisplay, &focus, &revert);
		return focus > PointerRoot && TopLevel(focus) == top;
	}

	// What the window shows in the rectangle, as 0xRRGGBB.
	std::vector<uint32> Grab(Window window, BRect r)
	{
		std::vector<uint32> pixels;
		int w = int(r.right - r.left) + 1;
		int h = int(r.bottom - r.top) + 1;
		XImage* image = XGetImage(fDisplay, window, int(r.left), int(r.top), unsigned(w),
			unsigned(h), AllPlanes, ZPixmap);
		if (!image)
			return pixels;
		for (int y = 0; y < h; y++) {
			for (int x = 0; x < w; x++)
				pixels.push_back(uint32(XGetPixel(image, x, y) & 0xffffff));
		}
		XDestroyImage(image);
		return pixels;
	}

	// Whether the middle of the window shows anything but black: drawn.
	bool Drawn(Window window)
	{
		XWindowAttributes attributes;
		if (!XGetWindowAttributes(fDisplay, window, &attributes) || attributes.width < 20
			|| attributes.height < 20)
			return false;
		const int width = attributes.width;
		const int height = attributes.height;
		BRect middle(width / 2 - 5, height / 2 - 5, width / 2 + 5, height / 2 + 5);
		for (uint32 pixel : Grab(window, middle)) {
			if (pixel != 0)
				return true;
		}
		return false;
	}

private:
	Display* fDisplay = nullptr;
	Window fRoot = 0;
};

// Looks again until the condition holds: the program under test is another
// process, whose state the test can only look at.
template<class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout)
{
	const auto deadline = std::chrono::steady_clock::now() + timeout;
	while (std::chrono::steady_clock::now() < deadline) {
		if (condition())
			return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
	}
	return condition();
}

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
					"-frames:v 30 -c:v ffv1 -pix_fmt yuv444p " + Quote(movie)));
	const Layout layout = Learn(movie);

	xvfb::Server server;
	std::string why;
	if (!server.Start(&why))
		GTEST_SKIP() << why;
	std::string openbox = xvfb::find_program("openbox");
	if (openbox.empty())
		GTEST_SKIP() << "no window manager (scripts/test.sh installs openbox)";
	if (xvfb::find_program("xdotool").empty())
		GTEST_SKIP() << "xdotool is not installed";
	const std::string display = "DISPLAY=" + server.Name();
	xvfb::Client client(server.Name());
	Desktop desktop(server.Name());
	ASSERT_TRUE(client.IsValid());
	ASSERT_TRUE(desktop.IsValid());

	xvfb::Process manager;
	ASSERT_TRUE(manager.Start({openbox, "--sm-disable"}, {display}, -1, true));
	ASSERT_TRUE(WaitUntil([&] { return desktop.HasManager(); }, 20s)) << "openbox did not start";

	auto x = [&](const std::string& arguments) {
		return Shell(display + " xdotool " + arguments);
	};
	int step = 0;
	auto shot = [&](const char* what) {
		std::string name = "MainWindowXvfb_" + std::to_string(++step) + "_" + what + ".png";
		Shell("import -display " + server.Name() + " -window root " + Quote(name));
	};

	xvfb::Process program;
	ASSERT_TRUE(program.Start({CADRELLE_PROGRAM}, {display, "WAYLAND_DISPLAY",
		"CADRELLE_BACKEND"}));
	Window window = client.WaitForWindow("Cadrelle", 20s);
	ASSERT_NE(window, 0u);
	const Window frame = desktop.TopLevel(window);
	ASSERT_NE(frame, window) << "the window manager gave the window no frame";
	ASSERT_TRUE(WaitUntil([&] { return desktop.FocusWithin(frame); }, 10s));
	ASSERT_TRUE(WaitUntil([&] { return desktop.Drawn(window); }, 10s));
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
	std::vector<uint32> emptyLine = desktop.Grab(window, layout.line1);
	auto [mx, my] = at("video_view");
	ASSERT_EQ(client.DropFiles({movie}, mx, my), "");
	auto [dx, dy] = at("dir_view");
	ASSERT_EQ(client.DropFiles({folder.string()}, dx, dy), "");
	// The list fills: its second line is drawn once it exists.
	ASSERT_TRUE(WaitUntil([&] { return desktop.Grab(window, layout.line1) != emptyLine; }, 10s));
	shot("dropped");

	// "5" and Enter in "Every x frame" (its text field is its right part),
	// then line 1 added with Control held.
	std::vector<uint32> emptyBox = desktop.Grab(window, layout.views.at("image"));
	ASSERT_TRUE(x("mousemove --sync " + point(at("every", 0.8f)) + " click 1"));
	ASSERT_TRUE(x("key --delay 30 ctrl+a BackSpace 5 Return"));
	BRect line1 = layout.line1.OffsetByCopy(wx, wy);
	ASSERT_TRUE(x("mousemove --sync " + std::to_string(int(line1.left + 20)) + " "
		+ std::to_string(int((line1.top + line1.bottom) / 2)) + " keydown ctrl click 1 keyup ctrl"));
	ASSERT_TRUE(WaitUntil([&] {
		return desktop.Grab(window, layout.views.at("image")) != emptyBox;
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
	std::set<Window> before = desktop.Shown();
	ASSERT_TRUE(x("mousemove --sync " + point(at("selector", 0.7f)) + " click 1"));
	Window menu = 0;
	ASSERT_TRUE(WaitUntil([&] { return (menu = desktop.NewlyShown(before)) != 0; }, 10s))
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

	// An invalid movie: its alert, and Enter takes it away.
	before = desktop.Shown();
	ASSERT_EQ(client.DropFiles({Movie("broken.mp4")}, mx, my), "");
	Window alert = 0;
	ASSERT_TRUE(WaitUntil([&] { return (alert = desktop.NewlyShown(before)) != 0; }, 10s))
		<< "no alert";
	ASSERT_TRUE(WaitUntil([&] { return desktop.FocusWithin(alert); }, 10s));
	ASSERT_TRUE(WaitUntil([&] { return desktop.Drawn(alert); }, 10s));
	shot("alert");
	ASSERT_TRUE(x("key Return"));
	ASSERT_TRUE(client.WaitMapped(alert, false, 10s));
	shot("dismissed");

	client.Close(window);
	EXPECT_EQ(program.Wait(20s), 0);
}

} // namespace
