// The program itself on a real X server under a window manager: a movie
// whose path is longer than the box is dragged in from another program, the
// pointer rests on the cut path, and the whole path shows in the tip half a
// second later, next to the pointer, above the window, which keeps the focus
// and still takes the keys. The tip goes after its hold time, comes back
// after a move, and goes when the pointer leaves the line. A screenshot of
// the tip is kept beside the test program (ToolTipProgram_shown.png), and
// one after the typing (ToolTipProgram_typed.png).
//
// Where to point is learnt from the same window laid out on the headless
// display, with the same fonts.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <Font.h>
#include <HeadlessScreen.h>

#include "CadrelleWindow.h"
#include "HeadlessHarness.h"
#include "XvfbSession.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string quote(const std::string& text)
{
	std::string quoted = "'";
	for (char c : text)
		quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
	return quoted + "'";
}

template<class Condition>
bool wait_until(Condition condition, std::chrono::milliseconds timeout)
{
	const auto deadline = Clock::now() + timeout;
	while (Clock::now() < deadline) {
		if (condition())
			return true;
		std::this_thread::sleep_for(2ms);
	}
	return condition();
}

std::vector<uint32_t> grab(xvfb::Client& client, Window window, BRect r)
{
	return client.Grab(window, int(r.left), int(r.top), r.IntegerWidth() + 1,
		r.IntegerHeight() + 1);
}

// The window's content size once widened, to show the option fields.
const float kWidth = 420;
const float kHeight = 360;

class ToolTipProgramXvfb : public HeadlessTest {
protected:
	// Frames in the window's content: the movie box, its path line, the
	// prefix field and the list.
	struct Layout {
		BRect box;
		BRect line;
		BRect prefix;
		BRect list;
	};

	Layout Learn()
	{
		Layout layout;
		auto* window = new CadrelleWindow;
		ShowAndWait(window);
		HeadlessScreen::UserResize(window->ServerToken(), kWidth, kHeight);
		WaitIdle();
		Locked(window, [&] {
			auto inContent = [&](BView* view) {
				return view->ConvertToScreen(view->Bounds())
					.OffsetByCopy(-window->Frame().left, -window->Frame().top);
			};
			BView* box = window->FindView("video_view");
			layout.box = inContent(box);
			layout.line = inContent(box->FindView("file"));
			layout.prefix = inContent(window->FindView("prefix"));
			layout.list = inContent(window->FindView("list"));
		});
		QuitWindow(window);
		return layout;
	}
};

TEST_F(ToolTipProgramXvfb, RestingOnACutPathShowsItWholeAndKeepsTheFocus)
{
	xvfb::Session session(xvfb::Session::kOpenbox);
	if (std::string why = session.Start(); !why.empty())
		GTEST_SKIP() << why;
	if (xvfb::find_program("xdotool").empty() || xvfb::find_program("ffmpeg").empty())
		GTEST_SKIP() << "xdotool or ffmpeg is not installed";
	const std::string display = session.DisplayVariable();
	auto x = [&](const std::string& arguments) {
		return std::system((display + " xdotool " + arguments).c_str()) == 0;
	};

	// A movie at a path much wider than the box.
	fs::path folder = fs::temp_directory_path()
		/ ("cadrelle-tip-" + std::to_string(getpid())) / "Holidays in Brittany 2026"
		/ "the long walk along the coast";
	fs::create_directories(folder);
	struct Remove {
		fs::path path;
		~Remove()
		{
			std::error_code ignored;
			fs::remove_all(path, ignored);
		}
	} remove{folder.parent_path().parent_path()};
	const std::string movie = (folder / "at dawn.mkv").string();
	ASSERT_EQ(std::system(("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=160x120:rate=2 "
		"-frames:v 6 -threads 1 -c:v ffv1 -pix_fmt yuv444p " + quote(movie)).c_str()), 0);
	const Layout layout = Learn();
	const float pathWidth = be_plain_font->StringWidth(movie.c_str());
	ASSERT_GT(pathWidth, layout.line.Width()) << "the path must be cut by its line";

	ASSERT_EQ(session.Connect(), "");
	xvfb::Client& client = session.TestClient();

	xvfb::Process program;
	ASSERT_TRUE(program.Start({CADRELLE_PROGRAM}, {display, "WAYLAND_DISPLAY", "CADRELLE_BACKEND"}));
	Window window = client.WaitForWindow("Cadrelle", 20s);
	ASSERT_NE(window, 0u);
	const Window frame = client.TopLevel(window);
	ASSERT_TRUE(wait_until([&] { return client.FocusWithin(frame); }, 10s));
	Window tip = client.WaitForAnyWindow("tool_tip", 10s);
	ASSERT_NE(tip, 0u);
	EXPECT_FALSE(client.IsMapped(tip));

	// Widened to show the option fields, as the manager lets a program do.
	ASSERT_TRUE(x("windowsize --sync " + std::to_string(window) + " "
		+ std::to_string(int(kWidth) + 1) + " " + std::to_string(int(kHeight) + 1)));
	int wx = 0, wy = 0, width = 0, height = 0;
	ASSERT_TRUE(wait_until([&] {
		return client.Geometry(window, &wx, &wy, &width, &height) && width == int(kWidth) + 1
			&& height == int(kHeight) + 1;
	}, 10s)) << "the window is " << width << " by " << height;

	// The movie, dragged in from another program.
	std::vector<uint32_t> emptyList = grab(client, window, layout.list);
	const BPoint boxMiddle((layout.box.left + layout.box.right) / 2,
		(layout.box.top + layout.box.bottom) / 2);
	ASSERT_EQ(client.DropFiles({movie}, wx + int(boxMiddle.x), wy + int(boxMiddle.y)), "");
	ASSERT_TRUE(wait_until([&] { return grab(client, window, layout.list) != emptyList; }, 10s))
		<< "the list did not fill";
	ASSERT_TRUE(wait_until([&] { return client.FocusWithin(frame); }, 5s));

	// The prefix field takes the focus, then the pointer rests on the path.
	const int fieldX = wx + int(layout.prefix.left + layout.prefix.Width() * 0.8f);
	const int fieldY = wy + int((layout.prefix.top + layout.prefix.bottom) / 2);
	ASSERT_TRUE(x("mousemove --sync " + std::to_string(fieldX) + " " + std::to_string(fieldY)
		+ " click 1"));
	const int px = wx + int(layout.line.left + 40);
	const int py = wy + int((layout.line.top + layout.line.bottom) / 2);
	client.WarpPointer(px, py);
	const Clock::time_point rested = Clock::now();
	ASSERT_TRUE(wait_until([&] { return client.IsMapped(tip); }, 5s)) << "no tip";
	const Clock::time_point shownAt = Clock::now();
	const double shown = std::chrono::duration<double>(shownAt - rested).count();
	EXPECT_GE(shown, 0.5);
	EXPECT_LE(shown, 0.7);
	std::system(("import -display " + session.Name() + " -window root ToolTipProgram_shown.png"
		" 2>/dev/null").c_str());

	// Unframed, next to the pointer, above the window, the whole path wide.
	EXPECT_TRUE(client.IsOverrideRedirect(tip));
	EXPECT_EQ(client.TopLevel(tip), tip);
	int tx, ty, tw, th;
	ASSERT_TRUE(client.Geometry(tip, &tx, &ty, &tw, &th));
	EXPECT_EQ(tx, px + 10);
	EXPECT_EQ(ty, py + 16);
	EXPECT_EQ(tw, int(std::trunc(pathWidth + 8)) + 1);
	std::vector<Window> stack = client.Stacking();
	auto tipAt = std::find(stack.begin(), stack.end(), tip);
	auto frameAt = std::find(stack.begin(), stack.end(), frame);
	ASSERT_NE(tipAt, stack.end());
	ASSERT_NE(frameAt, stack.end());
	EXPECT_GT(tipAt, frameAt);

	// The window keeps the focus: the keys still reach its field, whose
	// Enter renames the list.
	EXPECT_TRUE(client.FocusWithin(frame));
	std::vector<uint32_t> before = grab(client, window, layout.list);
	ASSERT_TRUE(x("type --delay 20 tip"));
	ASSERT_TRUE(x("key Return"));
	EXPECT_TRUE(wait_until([&] { return grab(client, window, layout.list) != before; }, 2s))
		<< "the typed prefix did not reach the list";
	EXPECT_TRUE(client.IsMapped(tip)) << "typing hid the tip";
	std::system(("import -display " + session.Name() + " -window root ToolTipProgram_typed.png"
		" 2>/dev/null").c_str());

	// The hold time, about 3 s after it showed.
	ASSERT_TRUE(wait_until([&] { return !client.IsMapped(tip); }, 6s)) << "the tip stayed";
	const double held = std::chrono::duration<double>(Clock::now() - shownAt).count();
	EXPECT_GE(held, 2.9);
	EXPECT_LE(held, 3.4);

	// A move along the line brings it back; leaving the line takes it away.
	client.WarpPointer(px + 10, py);
	ASSERT_TRUE(wait_until([&] { return client.IsMapped(tip); }, 5s)) << "no tip after a move";
	client.WarpPointer(px + 10, wy + int(layout.box.bottom) + 30);
	const Clock::time_point left = Clock::now();
	ASSERT_TRUE(wait_until([&] { return !client.IsMapped(tip); }, 5s))
		<< "the tip stayed after the pointer left the line";
	const double gone = std::chrono::duration<double>(Clock::now() - left).count();
	EXPECT_LE(gone, 0.3);
	EXPECT_TRUE(client.FocusWithin(frame));
	printf("tip shown %.3f s after the pointer came to rest, hid %.3f s after it showed, "
		"gone %.3f s after the pointer left the line\n", shown, held, gone);

	client.Close(window);
	EXPECT_EQ(program.Wait(20s), 0);
}

} // namespace
