#include "Interruptions.h"

#include <signal.h>
#include <unistd.h>

#include <string>

#include <LibraryCalls.h>
#include <StagedFile.h>

#include "ProgressLine.h"
#include "Report.h"

namespace {

// Far longer than any one call into the media libraries takes on a sound
// movie, even a huge picture on one core.
constexpr int kStallSeconds = 60;

// The program ends by the signal, as the shell expects.
void on_signal(int signal)
{
	StagedFile::RemoveAllFromSignal();
	ProgressLine::EraseFromSignal();
	raise(signal);
}

} // namespace

bool catch_signals()
{
	struct sigaction action = {};
	action.sa_handler = on_signal;
	// Back to the default action first, so that raise ends the program.
	action.sa_flags = SA_RESETHAND;
	sigemptyset(&action.sa_mask);
	for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
		struct sigaction previous = {};
		if (sigaction(signal, nullptr, &previous) != 0)
			return false;
		// A signal the caller ignores (nohup, a background job) stays ignored.
		if (previous.sa_handler == SIG_IGN)
			continue;
		if (sigaction(signal, &action, nullptr) != 0)
			return false;
	}
	return true;
}

std::unique_ptr<LibraryStallWatch> watch_for_stalls(const char* movie)
{
	// The thread in that call holds what it holds: only calls that take no
	// lock it may hold are made here, and the line is made beforehand.
	std::string line = std::string(kToolName) + ": " + movie
		+ ": cannot be read: the decoder did not come back in "
		+ std::to_string(kStallSeconds) + " s\n";
	return std::make_unique<LibraryStallWatch>(kStallSeconds, [line] {
		StagedFile::RemoveAllFromSignal();
		ProgressLine::EraseFromSignal();
		ssize_t written = write(STDERR_FILENO, line.data(), line.size());
		(void)written;
		_exit(kFailed);
	});
}
