// The real program on a real X server with a window manager, as a desktop
// sets it up: the text scale the desktop asks for (Xft.dpi loaded with
// xrdb, or GDK_SCALE), the keyboard focus shown as Tab moves it, Control+W
// and Control+Q ending the program, and paths in other scripts drawn with
// their own letters. Screenshots are kept beside
// the test program (MainWindowDesktopXvfb_*.png).

#include <chrono>
#include <cmath>
#include <thread>

#include <Font.h>

#include "WindowTestSupport.h"
#include "XvfbSession.h"

namespace {

using namespace window_test;
using namespace std::chrono_literals;

using xvfb::WaitUntil;

// The program on a fresh server under openbox, drawn and with the focus.
struct Running {
	xvfb::Session session{xvfb::Session::kOpenbox};
	xvfb::Process program;
	Window window = 0;
	std::string skip;

	// resources: what xrdb loads first ("" for none); env: for the program.
	void Start(const std::string& resources, std::vector<std::string> env)
	{
		if (std::string why = session.Start(); !why.empty()) {
			skip = why;
			return;
		}
		if (xvfb::find_program("xdotool").empty() || xvfb::find_program("xrdb").empty()) {
			skip = "xdotool or xrdb is not installed";
			return;
		}
		ASSERT_EQ(session.Connect(), "");
		if (!resources.empty()) {
			std::string file = "/tmp/cadrelle_resources." + std::to_string(getpid());
			{
				std::ofstream out(file);
				out << resources << "\n";
			}
			ASSERT_TRUE(Shell(session.DisplayVariable() + " xrdb -nocpp -merge " + Quote(file)));
			unlink(file.c_str());
		}
		env.insert(env.end(), {session.DisplayVariable(), "WAYLAND_DISPLAY", "CADRELLE_BACKEND"});
		ASSERT_TRUE(program.Start({CADRELLE_PROGRAM}, env));
		xvfb::Client& client = session.TestClient();
		window = client.WaitForWindow("Cadrelle", 20s);
		ASSERT_NE(window, 0u);
		const Window frame = client.TopLevel(window);
		ASSERT_TRUE(WaitUntil([&] { return client.FocusWithin(frame); }, 10s));
		ASSERT_TRUE(WaitUntil([&] { return client.Drawn(window); }, 10s));
	}

	bool Key(const std::string& keys)
	{
		return Shell(session.DisplayVariable() + " xdotool key --delay 30 " + keys);
	}

	std::vector<uint32_t> Grab(int* width, int* height)
	{
		int x, y;
		xvfb::Client& client = session.TestClient();
		if (!client.Geometry(window, &x, &y, width, height))
			return {};
		return client.Grab(window, 0, 0, *width, *height);
	}

	void Shot(const std::string& what)
	{
		Shell("import -display " + session.Name() + " -window root "
			+ Quote("MainWindowDesktopXvfb_" + what + ".png"));
	}
};

// The top of the list's white well down the column x = 12, the first of
// ten white rows (the boxes' light edges are white lines); -1 if none.
int ListTop(const std::vector<uint32_t>& pixels, int width, int height)
{
	int run = 0;
	for (int y = 0; y < height; y++) {
		run = pixels[size_t(y) * size_t(width) + 12] == 0xffffff ? run + 1 : 0;
		if (run == 10)
			return y - 9;
	}
	return -1;
}

// Where the list starts when the plain font has this many pixels: below two
// drop boxes, each two lines and 6 high, 1 + 3 apart, inside a margin of 3
// (the scroll view's well lies around the list's frame).
float ExpectedListTop(float size)
{
	BFont font(be_plain_font);
	font.SetSize(size);
	font_height height;
	font.GetHeight(&height);
	const float box = 2 * (height.ascent + height.descent) + 6;
	return 3 + box + 1 + 3 + box + 1 + 3;
}

// The plain font at 12 pixels for 96 dpi and at 24 where the desktop says
// 192 dpi or GDK_SCALE=2; what the window sizes by the font follows.
TEST(MainWindowDesktopXvfb, TextTakesTheDesktopsScale)
{
	struct Case {
		const char* name;
		std::string resources;
		std::vector<std::string> env;
		float size;
	};
	const Case cases[] = {
		{"96dpi", "Xft.dpi: 96", {"GDK_SCALE"}, 12},
		{"192dpi", "Xft.dpi: 192", {"GDK_SCALE"}, 24},
		{"GDK_SCALE_2", "", {"GDK_SCALE=2"}, 24},
		{"192dpi_and_GDK_SCALE_2", "Xft.dpi: 192", {"GDK_SCALE=2"}, 24},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		Running run;
		run.Start(c.resources, c.env);
		if (!run.skip.empty())
			GTEST_SKIP() << run.skip;
		ASSERT_NE(run.window, 0u);
		run.Shot(c.name);
		int width = 0;
		int height = 0;
		std::vector<uint32_t> pixels = run.Grab(&width, &height);
		ASSERT_FALSE(pixels.empty());
		EXPECT_NEAR(ListTop(pixels, width, height), ExpectedListTop(c.size), 1);
		ASSERT_TRUE(run.Key("ctrl+q"));
		EXPECT_EQ(run.program.Wait(20s), 0);
	}
}

// Tab shows where the keys are on the real display, where the window is
// active only once the manager gives it the focus; Control+W and Control+Q
// end the program with status 0.
TEST(MainWindowDesktopXvfb, FocusShowsAndControlWAndQEndTheProgram)
{
	for (const char* keys : {"ctrl+w", "ctrl+q"}) {
		SCOPED_TRACE(keys);
		Running run;
		run.Start("", {});
		if (!run.skip.empty())
			GTEST_SKIP() << run.skip;
		ASSERT_NE(run.window, 0u);
		int width = 0;
		int height = 0;
		auto blue = [&] {
			std::vector<uint32_t> pixels = run.Grab(&width, &height);
			return std::count(pixels.begin(), pixels.end(), 0x0000e5u);
		};
		EXPECT_EQ(blue(), 0) << "a focus shows before any key";
		// The movie's line, then the folder's, the list and the button.
		for (int stop = 1; stop <= 4; stop++) {
			ASSERT_TRUE(run.Key("Tab"));
			EXPECT_TRUE(WaitUntil([&] { return blue() > 0; }, 10s)) << "stop " << stop;
			if (std::string(keys) == "ctrl+w")
				run.Shot("tab_" + std::to_string(stop));
		}
		ASSERT_TRUE(run.Key(keys));
		EXPECT_EQ(run.program.Wait(20s), 0);
	}
}

// Folders named in Japanese and in Hebrew dragged from another program onto
// "Save Here": the box draws their letters, not the box a missing letter
// gets. A folder whose name has as many letters that no font has is drawn
// for comparison: were the others boxes too, the pictures would match.
TEST(MainWindowDesktopXvfb, LettersOfOtherScriptsShowOnTheRealDisplay)
{
	Running run;
	run.Start("", {});
	if (!run.skip.empty())
		GTEST_SKIP() << run.skip;
	ASSERT_NE(run.window, 0u);
	xvfb::Client& client = run.session.TestClient();
	int wx = 0;
	int wy = 0;
	int width = 0;
	int height = 0;
	ASSERT_TRUE(client.Geometry(run.window, &wx, &wy, &width, &height));
	// The folder's line: the second box's lower half, as the layout has it.
	const float listTop = ExpectedListTop(12);
	const float box = (listTop - 3 - 4 - 4) / 2;
	const int boxTop = int(3 + box + 4);
	const int lineTop = boxTop + int(box / 2);
	const int lineHeight = int(box) - int(box / 2);
	auto line = [&] { return client.Grab(run.window, 0, lineTop, width, lineHeight); };

	const std::string pid = std::to_string(getpid());
	struct Case {
		const char* name;
		std::string letters;
	};
	const Case cases[] = {
		{"missing", "\xf4\x8f\xbf\xbd\xf4\x8f\xbf\xbd"},  // two of U+10FFFD
		{"japanese", "\xe5\x86\x99\xe7\x9c\x9f"},          // 写真
		{"hebrew", "\xd7\xaa\xd7\x9e"},                      // תמ
	};
	std::vector<std::vector<uint32_t>> drawn;
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		const fs::path folder = "/tmp/" + c.letters + pid;
		fs::create_directories(folder);
		std::vector<uint32_t> before = line();
		ASSERT_EQ(client.DropFiles({folder.string()}, wx + 100, wy + boxTop + int(box / 2)), "");
		EXPECT_TRUE(WaitUntil([&] { return line() != before; }, 10s)) << "the line did not change";
		drawn.push_back(line());
		run.Shot(std::string("letters_") + c.name);
		std::error_code error;
		fs::remove_all(folder, error);
	}
	EXPECT_NE(drawn[1], drawn[0]) << "the Japanese letters are drawn as missing ones";
	EXPECT_NE(drawn[2], drawn[0]) << "the Hebrew letters are drawn as missing ones";
	ASSERT_TRUE(run.Key("ctrl+q"));
	EXPECT_EQ(run.program.Wait(20s), 0);
}

} // namespace
