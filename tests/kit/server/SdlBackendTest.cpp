// The SDL backend on a real X server (a private Xvfb): a window shows with
// its title at its place, the title bar's close ends the program, and files
// dragged from an X11 drag source, as a file manager drags them, reach the
// view under the drop point and then its parent.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "XvfbSession.h"

using namespace std::chrono_literals;

namespace {

class SdlBackendTest : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		sServer = new xvfb::Server;
		if (!sServer->Start(&sWhy)) {
			delete sServer;
			sServer = nullptr;
		}
	}

	static void TearDownTestSuite()
	{
		delete sServer;
		sServer = nullptr;
	}

	void SetUp() override
	{
		if (!sServer)
			GTEST_SKIP() << sWhy;
		fClient = std::make_unique<xvfb::Client>(sServer->Name());
		ASSERT_TRUE(fClient->IsValid());
	}

	// Starts the probe and checks the screen it reports, the server's own.
	void StartProbe(xvfb::Process* process, const char* option = nullptr)
	{
		std::vector<std::string> argv{DROP_PROBE};
		if (option)
			argv.push_back(option);
		ASSERT_TRUE(process->Start(argv, {"DISPLAY=" + sServer->Name(),
			"CADRELLE_BACKEND=sdl", "WAYLAND_DISPLAY"}));
		std::string line;
		ASSERT_TRUE(process->ReadLine(&line, 20s));
		EXPECT_EQ(line, "screen 0,0,1279,799");
	}

	static xvfb::Server* sServer;
	static std::string sWhy;
	std::unique_ptr<xvfb::Client> fClient;
};

xvfb::Server* SdlBackendTest::sServer = nullptr;
std::string SdlBackendTest::sWhy;

std::string make_file(const std::string& dir, const char* name)
{
	std::string path = dir + "/" + name;
	FILE* f = fopen(path.c_str(), "w");
	if (f)
		fclose(f);
	return path;
}

} // namespace

TEST_F(SdlBackendTest, WindowShowsWithItsTitleAndCloseEndsTheProgram)
{
	xvfb::Process probe;
	ASSERT_NO_FATAL_FAILURE(StartProbe(&probe));
	Window window = fClient->WaitForWindow("Drop probe", 20s);
	ASSERT_NE(window, 0u);
	EXPECT_EQ(fClient->Title(window), "Drop probe");
	int x, y, width, height;
	ASSERT_TRUE(fClient->Geometry(window, &x, &y, &width, &height));
	EXPECT_EQ(x, 200);
	EXPECT_EQ(y, 150);
	EXPECT_EQ(width, 300);
	EXPECT_EQ(height, 250);

	fClient->Close(window);
	EXPECT_EQ(probe.Wait(20s), 0);
}

// Another client destroying the window (xdotool windowclose) closes it, as
// its close button does: the probe ends with 0, not with Xlib's exit over
// the requests about the window that fail before and after.
TEST_F(SdlBackendTest, AWindowDestroyedByAnotherClientIsClosed)
{
	xvfb::Process probe;
	ASSERT_NO_FATAL_FAILURE(StartProbe(&probe));
	Window window = fClient->WaitForWindow("Drop probe", 20s);
	ASSERT_NE(window, 0u);
	fClient->Destroy(window);
	int status = probe.Wait(10s);
	if (status == -2)
		probe.Kill();
	EXPECT_EQ(status, 0);
}

TEST_F(SdlBackendTest, FilesDraggedFromAFileManagerReachTheViewUnderTheDrop)
{
	char dir[] = "/tmp/cadrelle-xdnd-XXXXXX";
	ASSERT_NE(mkdtemp(dir), nullptr);
	std::vector<std::string> paths = {make_file(dir, "first.mov"),
		make_file(dir, "second clip.mkv"), make_file(dir, "d\xc3\xa9j\xc3\xa0 vu.mp4")};

	xvfb::Process probe;
	ASSERT_NO_FATAL_FAILURE(StartProbe(&probe));
	Window window = fClient->WaitForWindow("Drop probe", 20s);
	ASSERT_NE(window, 0u);
	// The pointer stays away from the window: the point must come from the drag.
	fClient->WarpPointer(5, 5);

	// The window's left top is (200, 150); the inner view sits at (30, 30) in it.
	ASSERT_EQ(fClient->DropFiles(paths, 200 + 30 + 12, 150 + 30 + 7), "");
	std::string all = paths[0] + "|" + paths[1] + "|" + paths[2];
	std::string line;
	ASSERT_TRUE(probe.ReadLine(&line, 20s));
	EXPECT_EQ(line, "inner (12,7) " + all);
	ASSERT_TRUE(probe.ReadLine(&line, 20s));
	EXPECT_EQ(line, "outer (42,37) " + all);

	// Beside the inner view, only the outer one.
	ASSERT_EQ(fClient->DropFiles({paths[1]}, 200 + 250, 150 + 200), "");
	ASSERT_TRUE(probe.ReadLine(&line, 20s));
	EXPECT_EQ(line, "outer (250,200) " + paths[1]);

	fClient->Close(window);
	EXPECT_EQ(probe.Wait(20s), 0);
	for (const std::string& path : paths)
		remove(path.c_str());
	rmdir(dir);
}

TEST_F(SdlBackendTest, TooltipWindowIsMadeHiddenAndShowsAboveWithoutFrameOrFocus)
{
	xvfb::Process probe;
	ASSERT_NO_FATAL_FAILURE(StartProbe(&probe));
	fClient->WarpPointer(5, 5);
	Window window = fClient->WaitForWindow("Drop probe", 20s);
	ASSERT_NE(window, 0u);
	Window tip = fClient->WaitForAnyWindow("tip", 20s);
	ASSERT_NE(tip, 0u);
	EXPECT_FALSE(fClient->IsMapped(tip)) << "made hidden";
	Window focus = fClient->Focus();

	// The probe shows its tip when the pointer enters the inner view.
	fClient->WarpPointer(200 + 30 + 10, 150 + 30 + 10);
	ASSERT_TRUE(fClient->WaitMapped(tip, true, 20s));
	EXPECT_TRUE(fClient->IsOverrideRedirect(tip));
	int x, y, width, height;
	ASSERT_TRUE(fClient->Geometry(tip, &x, &y, &width, &height));
	EXPECT_EQ(x, 600);
	EXPECT_EQ(y, 100);
	EXPECT_EQ(width, 100);
	EXPECT_EQ(height, 20);
	std::vector<Window> order = fClient->Stacking();
	auto tipAt = std::find(order.begin(), order.end(), tip);
	auto windowAt = std::find(order.begin(), order.end(), window);
	ASSERT_NE(tipAt, order.end());
	ASSERT_NE(windowAt, order.end());
	EXPECT_GT(tipAt, windowAt) << "above the window";
	EXPECT_TRUE(fClient->WaitFocus(focus, 5s)) << "showing it kept the focus";

	// What is typed now still reaches the focused view of the window.
	std::string xdotool = xvfb::find_program("xdotool");
	if (!xdotool.empty()) {
		xvfb::Process typing;
		ASSERT_TRUE(typing.Start({xdotool, "type", "--delay", "20", "ok"},
			{"DISPLAY=" + sServer->Name()}));
		EXPECT_EQ(typing.Wait(20s), 0);
		std::string line;
		ASSERT_TRUE(probe.ReadLine(&line, 20s));
		EXPECT_EQ(line, "outer key o");
		ASSERT_TRUE(probe.ReadLine(&line, 20s));
		EXPECT_EQ(line, "outer key k");
	}

	fClient->Close(window);
	EXPECT_EQ(probe.Wait(20s), 0);
}

// A pop-up menu on real windows: its window shows above without taking the
// X focus, so the probe's window stays active; the keys typed into that
// window reach the menu, and once it closes they reach the window again.
TEST_F(SdlBackendTest, PopUpMenuLeavesTheFocusWithItsWindowAndStillTakesTheKeys)
{
	std::string xdotool = xvfb::find_program("xdotool");
	if (xdotool.empty())
		GTEST_SKIP() << "xdotool is not installed";
	auto run = [&](std::vector<std::string> args) {
		args.insert(args.begin(), xdotool);
		xvfb::Process process;
		ASSERT_TRUE(process.Start(args, {"DISPLAY=" + sServer->Name()}));
		EXPECT_EQ(process.Wait(20s), 0);
	};
	xvfb::Process probe;
	ASSERT_NO_FATAL_FAILURE(StartProbe(&probe));
	fClient->WarpPointer(5, 5);
	Window window = fClient->WaitForWindow("Drop probe", 20s);
	ASSERT_NE(window, 0u);
	ASSERT_TRUE(fClient->WaitFocus(window, 20s));

	// The field's box: (150, 30) in the window at (200, 150).
	for (const char* close : {"Return", "Escape"}) {
		SCOPED_TRACE(close);
		ASSERT_NO_FATAL_FAILURE(run({"mousemove", "360", "193", "click", "1"}));
		Window menu = fClient->WaitForAnyWindow("menu", 20s);
		ASSERT_NE(menu, 0u);
		ASSERT_TRUE(fClient->WaitMapped(menu, true, 20s));
		EXPECT_TRUE(fClient->IsOverrideRedirect(menu));
		std::vector<Window> order = fClient->Stacking();
		auto menuAt = std::find(order.begin(), order.end(), menu);
		auto windowAt = std::find(order.begin(), order.end(), window);
		ASSERT_NE(menuAt, order.end());
		EXPECT_GT(menuAt, windowAt) << "above the window";
		EXPECT_TRUE(fClient->WaitFocus(window, 5s)) << "showing the menu kept the focus";

		ASSERT_NO_FATAL_FAILURE(run({"key", "--delay", "50", "Down", close}));
		std::string line;
		if (std::string(close) == "Return") {
			ASSERT_TRUE(probe.ReadLine(&line, 20s));
			EXPECT_EQ(line, "chose JPEG image active 1 lost 0");
		}
		// The menu's window goes; the keys reach the window's focused view.
		ASSERT_TRUE(fClient->WaitNoneMapped("menu", 20s));
		ASSERT_NO_FATAL_FAILURE(run({"type", "o"}));
		ASSERT_TRUE(probe.ReadLine(&line, 20s));
		EXPECT_EQ(line, "outer key o");
	}

	fClient->Close(window);
	EXPECT_EQ(probe.Wait(20s), 0);
}

// The program hears when another X client takes the focus from it and when
// the focus comes back; passing the focus between its own two windows says
// nothing.
TEST_F(SdlBackendTest, ProgramHearsWhenAnotherClientTakesTheFocusAndGivesItBack)
{
	xvfb::Process probe;
	ASSERT_NO_FATAL_FAILURE(StartProbe(&probe, "--activation"));
	Window first = fClient->WaitForWindow("Drop probe", 20s);
	Window second = fClient->WaitForWindow("Second probe", 20s);
	ASSERT_NE(first, 0u);
	ASSERT_NE(second, 0u);

	std::vector<std::string> heard;
	auto waitLine = [&](const std::string& wanted) {
		std::string line;
		while (probe.ReadLine(&line, 20s)) {
			heard.push_back(line);
			if (line == wanted)
				return true;
		}
		return false;
	};
	ASSERT_TRUE(waitLine("app active 1"));
	ASSERT_TRUE(fClient->WaitFocus(second, 20s));

	Window other = fClient->CreateFocusedWindow();
	ASSERT_NE(other, 0u);
	ASSERT_TRUE(waitLine("app active 0"));

	fClient->SetFocus(first);
	ASSERT_TRUE(waitLine("app active 1"));
	fClient->SetFocus(second);
	ASSERT_TRUE(fClient->WaitFocus(second, 20s));
	fClient->SetFocus(first);
	ASSERT_TRUE(fClient->WaitFocus(first, 20s));

	fClient->SetFocus(other);
	ASSERT_TRUE(waitLine("app active 0"));

	fClient->Close(first);
	fClient->Close(second);
	EXPECT_EQ(probe.Wait(20s), 0);
	std::string line;
	while (probe.ReadLine(&line, 1s))
		heard.push_back(line);
	std::vector<std::string> activations;
	std::copy_if(heard.begin(), heard.end(), std::back_inserter(activations),
		[](const std::string& l) { return l.rfind("app active", 0) == 0; });
	EXPECT_EQ(activations, (std::vector<std::string>{"app active 1", "app active 0",
		"app active 1", "app active 0"}));
}

// The probe's window moves itself from another thread while the pointer
// moves over it; the program neither fails nor (under ThreadSanitizer)
// races, and ends as usual.
TEST_F(SdlBackendTest, WindowMovesItselfWhileThePointerMovesOverIt)
{
	xvfb::Process probe;
	ASSERT_NO_FATAL_FAILURE(StartProbe(&probe, "--moving"));
	Window window = fClient->WaitForWindow("Drop probe", 20s);
	ASSERT_NE(window, 0u);
	std::string line;
	bool moved = false;
	for (int i = 0; i < 2000 && !moved; i++) {
		fClient->WarpPointer(240 + i % 40, 190 + i % 30);
		moved = probe.ReadLine(&line, 0ms) && line == "moved";
	}
	if (!moved) {
		ASSERT_TRUE(probe.ReadLine(&line, 20s));
	}
	EXPECT_EQ(line, "moved");
	fClient->Close(window);
	EXPECT_EQ(probe.Wait(20s), 0);
}
