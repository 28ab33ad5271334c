// The program as a whole: its window on the headless display, its exit
// status when the window is closed, and what it says without a display.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <DisplayServer.h>
#include <HeadlessScreen.h>
#include <Window.h>

#include "CadrelleMain.h"
#include "ChildEnvironment.h"


namespace {

// Fails the program run by the death test with a line saying why.
[[noreturn]] void fail(int code, const char* why)
{
	fprintf(stderr, "shell check failed: %s\n", why);
	fflush(stderr);
	_exit(code);
}

// Runs the program on the headless display while a second thread acts as
// the user: it checks the window, optionally makes a second window and hides
// it, then closes the main window from its title bar. Exits with the
// program's status.
[[noreturn]] void run_and_close(bool secondHiddenWindow)
{
	// A hang is a failure, not a stalled run.
	std::thread([] {
		std::this_thread::sleep_for(std::chrono::seconds(30));
		fail(99, "the program did not end after its window was closed");
	}).detach();

	HeadlessScreen::Use(1280, 800);
	std::thread user([secondHiddenWindow] {
		int32 token = HeadlessScreen::WaitForWindow("Cadrelle");
		if (token == 0)
			fail(10, "no window titled \"Cadrelle\"");
		HeadlessScreen::WaitIdle();
		if (DisplayServer::Default()->Frame(token) != BRect(100, 100, 300, 400))
			fail(11, "the window's frame is not (100, 100, 300, 400)");
		if (!DisplayServer::Default()->IsVisible(token))
			fail(12, "the window is not shown");
		std::vector<uint32> pixels;
		int32 width = 0;
		int32 height = 0;
		if (!HeadlessScreen::ReadPixels(token, &pixels, &width, &height) || width != 201
			|| height != 301)
			fail(13, "the content is not 200 by 300");
		// The middle of the content is the (empty) list of output names.
		if (HeadlessScreen::PixelAt(token, 100, 150) != 0xffffffu)
			fail(14, "the content does not show the list of names");
		// To be looked at: build/.../tests/app/cadrelle-shell.png.
		HeadlessScreen::SaveWindowPNG(token, "cadrelle-shell.png");

		if (secondHiddenWindow) {
			BWindow* other = new BWindow(BRect(400, 100, 600, 300), "Other",
				B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
			other->Show();
			HeadlessScreen::WaitIdle();
			if (other->Lock()) {
				other->Hide();
				other->Unlock();
			}
			HeadlessScreen::WaitIdle();
		}
		HeadlessScreen::CloseWindow(token);
	});
	int status = cadrelle_main(0, nullptr);
	user.join();
	fflush(stdout);
	fflush(stderr);
	exit(status);
}

struct Outcome {
	int status = -1;        // exit status, or -1 when killed
	std::string errors;     // what it wrote on its error output
};

// Runs the program itself with the given environment changes
// ("NAME=value", or "NAME" to remove it).
Outcome run_program(const std::vector<std::string>& changes)
{
	std::vector<std::string> environment;
	std::vector<char*> envp = child_environment(changes, &environment);

	Outcome outcome;
	int pipeFds[2];
	if (pipe(pipeFds) != 0)
		return outcome;
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
	posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
	char program[] = CADRELLE_PROGRAM;
	char* argv[] = {program, nullptr};
	pid_t pid = -1;
	int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, envp.data());
	posix_spawn_file_actions_destroy(&actions);
	close(pipeFds[1]);
	if (spawned == 0) {
		char buffer[512];
		ssize_t n;
		while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
			outcome.errors.append(buffer, size_t(n));
		int status = 0;
		if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
			outcome.status = WEXITSTATUS(status);
	}
	close(pipeFds[0]);
	return outcome;
}

} // namespace

TEST(ShellTest, ClosingTheMainWindowEndsTheProgramWithZero)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(run_and_close(false), ::testing::ExitedWithCode(0), "");
}

TEST(ShellTest, ClosingTheMainWindowEndsTheProgramEvenWithAHiddenWindowLeft)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(run_and_close(true), ::testing::ExitedWithCode(0), "");
}

TEST(ShellTest, WithoutADisplayItSaysSoInOneLineAndFails)
{
	Outcome outcome = run_program({"DISPLAY", "WAYLAND_DISPLAY", "CADRELLE_BACKEND"});
	EXPECT_NE(outcome.status, 0);
	EXPECT_NE(outcome.status, -1) << "it must end, not crash";
	ASSERT_FALSE(outcome.errors.empty());
	EXPECT_EQ(outcome.errors.find('\n'), outcome.errors.size() - 1)
		<< "one line: " << outcome.errors;
	EXPECT_NE(outcome.errors.find("no display"), std::string::npos) << outcome.errors;
	// The advice starts the program as it was started, so it works as written.
	EXPECT_NE(outcome.errors.find("xvfb-run -a " CADRELLE_PROGRAM "\n"), std::string::npos)
		<< outcome.errors;

	// A backend that does not exist is refused the same way.
	outcome = run_program({"CADRELLE_BACKEND=vnc"});
	EXPECT_NE(outcome.status, 0);
	EXPECT_NE(outcome.status, -1);
	EXPECT_NE(outcome.errors.find("vnc"), std::string::npos) << outcome.errors;
}

TEST(ShellTest, WithoutAFontItSaysWhichToInstallAndFails)
{
	char dir[] = "/tmp/cadrelle-nofont-XXXXXX";
	ASSERT_NE(mkdtemp(dir), nullptr);
	std::string conf = std::string(dir) + "/fonts.conf";
	FILE* f = fopen(conf.c_str(), "w");
	ASSERT_NE(f, nullptr);
	fprintf(f, "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>%s</cachedir></fontconfig>\n",
		dir);
	fclose(f);

	Outcome outcome = run_program({"FONTCONFIG_FILE=" + conf, "CADRELLE_BACKEND=headless"});
	EXPECT_EQ(outcome.status, 1);
	EXPECT_EQ(outcome.errors.find('\n'), outcome.errors.size() - 1)
		<< "one line: " << outcome.errors;
	EXPECT_NE(outcome.errors.find("fonts-dejavu-core"), std::string::npos) << outcome.errors;

	std::error_code ignored;
	std::filesystem::remove_all(dir, ignored);
}
