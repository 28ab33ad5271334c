#include "CadrelleMain.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include <Font.h>
#include <LibraryCalls.h>
#include <Screen.h>
#include <StagedFile.h>

#include "CadrelleApplication.h"

namespace {

// Far longer than any one call into the media libraries takes on a sound
// movie; the line below says it.
constexpr int kStallSeconds = 60;

// The program as it was started, as one word for the shell: the advice to
// start it again under a virtual screen works as written from where it was
// started, whether from the build folder, the package or scripts/run.sh.
std::string command_for_shell(const char* argv0)
{
	std::string command = argv0 && *argv0 ? argv0 : "cadrelle";
	if (command.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
			"0123456789/._-+") == std::string::npos)
		return command;
	std::string quoted = "'";
	for (char c : command)
		quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
	return quoted + "'";
}

// Whether a program of that name is on the PATH.
bool on_path(const char* name)
{
	const char* path = getenv("PATH");
	if (!path)
		return false;
	std::string dirs = path;
	size_t start = 0;
	for (;;) {
		size_t end = dirs.find(':', start);
		std::string dir = dirs.substr(start, end == std::string::npos ? end : end - start);
		if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0)
			return true;
		if (end == std::string::npos)
			return false;
		start = end + 1;
	}
}

} // namespace

int cadrelle_main(int argc, char** argv)
{
	// Without a display there is nowhere to show the window: say so in one
	// line, with the way out, instead of failing later.
	BScreen screen;
	if (!screen.IsValid()) {
		std::string command = "xvfb-run -a " + command_for_shell(argc > 0 ? argv[0] : nullptr);
		if (on_path("xvfb-run"))
			fprintf(stderr, "cadrelle: %s; to run it without a screen, give it a virtual one: "
				"%s\n", screen.InitMessage(), command.c_str());
		else
			fprintf(stderr, "cadrelle: %s; to run it without a screen, install the Debian "
				"packages xvfb and xauth and give it a virtual one: %s\n", screen.InitMessage(),
				command.c_str());
		return 1;
	}
	const char* fontProblem = nullptr;
	if (check_system_fonts(&fontProblem) != B_OK) {
		fprintf(stderr, "cadrelle: %s\n", fontProblem);
		return 1;
	}

	// A library that never comes back from a call (a decoder's threads
	// waiting on each other over a damaged movie) would leave the window
	// frozen for good, its thread in that call: the program ends in one line
	// instead. The frames already written are whole; only calls that take no
	// lock the stuck thread may hold are made here; the images being
	// written under their temporary names go.
	LibraryStallWatch stallWatch(kStallSeconds, [] {
		StagedFile::RemoveAllFromSignal();
		static const char line[] = "cadrelle: a movie's decoder did not come back in 60 s; "
			"the window cannot go on\n";
		ssize_t written = write(STDERR_FILENO, line, sizeof line - 1);
		(void)written;
		_exit(1);
	});
	CadrelleApplication app;
	app.Run();
	return 0;
}
