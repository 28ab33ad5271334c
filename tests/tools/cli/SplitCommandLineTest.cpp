// cadrelle-split as a Unix tool: what it says on standard error, with which
// exit status, whether standard error is a terminal (a pseudo-terminal
// here) or a pipe; and that a run stopped by Ctrl-C leaves only complete
// images under images' names.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "SplitFixture.h"
#include "Watchdog.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The carriage return and erase-line that start each redraw and end the line.
const std::string kErase = "\r\033[K";

struct Outcome {
	int status = -1;   // exit status, or -1 when a signal ended it
	int signal = 0;    // the signal that ended it
	std::string out;   // standard output
	std::string err;   // standard error, as the terminal or pipe got it
};

struct Launch {
	std::vector<std::string> arguments;
	bool terminal = false;        // standard error on a pseudo-terminal, else a pipe
	rlim_t fileSizeLimit = 0;     // when not 0, writes beyond it fail
	// Called with what standard error said so far; true sends Ctrl-C.
	std::function<bool(const std::string&)> interruptWhen = nullptr;
	bool outputOnTerminal = false;  // standard output on the terminal too
};

// Runs cadrelle-split and collects its outputs, standard output through a
// file, standard error through the pseudo-terminal or pipe read here.
Outcome Start(const Launch& launch, const std::string& outFile)
{
	Outcome run;
	int readFd = -1;
	int writeFd = -1;
	if (launch.terminal) {
		readFd = posix_openpt(O_RDWR | O_NOCTTY);
		if (readFd < 0 || grantpt(readFd) != 0 || unlockpt(readFd) != 0)
			return run;
		writeFd = open(ptsname(readFd), O_RDWR | O_NOCTTY);
		if (writeFd < 0)
			return run;
		// Bytes as written, no newline translation; a wide terminal.
		termios mode;
		tcgetattr(writeFd, &mode);
		cfmakeraw(&mode);
		tcsetattr(writeFd, TCSANOW, &mode);
		winsize size = {};
		size.ws_row = 24;
		size.ws_col = 200;
		ioctl(writeFd, TIOCSWINSZ, &size);
	} else {
		int fds[2];
		if (pipe(fds) != 0)
			return run;
		readFd = fds[0];
		writeFd = fds[1];
	}
	std::vector<char*> argv;
	std::string program = CADRELLE_SPLIT;
	argv.push_back(program.data());
	std::vector<std::string> arguments = launch.arguments;
	for (std::string& argument : arguments)
		argv.push_back(argument.data());
	argv.push_back(nullptr);

	pid_t pid = fork();
	if (pid == 0) {
		int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
		if (out < 0 || dup2(launch.outputOnTerminal ? writeFd : out, STDOUT_FILENO) < 0
			|| dup2(writeFd, STDERR_FILENO) < 0)
			_exit(126);
		close(readFd);
		if (launch.fileSizeLimit) {
			signal(SIGXFSZ, SIG_IGN);
			rlimit limit = {launch.fileSizeLimit, launch.fileSizeLimit};
			setrlimit(RLIMIT_FSIZE, &limit);
		}
		signal(SIGINT, SIG_DFL);
		execv(argv[0], argv.data());
		_exit(127);
	}
	// The terminal's far end stays open here until the program has ended:
	// reading a terminal nobody holds fails at once.
	if (!launch.terminal)
		close(writeFd);

	bool interrupted = false;
	int status = 0;
	bool ended = false;
	char buffer[4096];
	while (!ended) {
		pollfd poller = {readFd, POLLIN, 0};
		if (poll(&poller, 1, 50) > 0) {
			ssize_t got = read(readFd, buffer, sizeof buffer);
			if (got > 0)
				run.err.append(buffer, size_t(got));
		}
		if (!interrupted && launch.interruptWhen && launch.interruptWhen(run.err)) {
			kill(pid, SIGINT);
			interrupted = true;
		}
		ended = waitpid(pid, &status, WNOHANG) == pid;
	}
	if (launch.terminal)
		close(writeFd);
	fcntl(readFd, F_SETFL, fcntl(readFd, F_GETFL) | O_NONBLOCK);
	for (;;) {
		ssize_t got = read(readFd, buffer, sizeof buffer);
		if (got <= 0)
			break;
		run.err.append(buffer, size_t(got));
	}
	close(readFd);
	run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
	run.out = split_process::Slurp(outFile);
	return run;
}

// Whether a file is a whole PNG image: its last chunk, IEND, is there.
bool CompletePng(const fs::path& path)
{
	std::string bytes = split_process::Slurp(path.string());
	static const std::string kEnd("IEND\xae\x42\x60\x82", 8);
	return bytes.size() > 8 && bytes.compare(bytes.size() - 8, 8, kEnd) == 0;
}

class SplitCommandLine : public split_process::SplitSuite {
protected:
	static void SetUpTestSuite()
	{
		ASSERT_TRUE(MakeSuiteFolder("split_command_line"));
		sMovie = Movie("clip.mkv");
		ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc2=size=320x240:rate=25 -frames:v 120 -threads 1 -c:v ffv1 "
			+ split_process::Quote(sMovie)))
			<< "the ffmpeg command-line tool is needed";
		// Images of a hundred bytes: a record of them all is larger than any.
		sTiny = Movie("tiny.mkv");
		ASSERT_TRUE(Ffmpeg("-f lavfi -i color=c=red:size=16x16:rate=25 -frames:v 60 -threads 1 -c:v ffv1 "
			+ split_process::Quote(sTiny)));
	}

	static Outcome Split(const Launch& launch)
	{
		return Start(launch, (fs::path(sDir) / "stdout").string());
	}

	inline static std::string sMovie;
	inline static std::string sTiny;
};

size_t Lines(const std::string& text)
{
	return size_t(std::count(text.begin(), text.end(), '\n'));
}

TEST_F(SplitCommandLine, StatusErrorLineAndProgressLine)
{
	Watchdog watchdog("cadrelle-split command lines", 240s);
	struct Case {
		const char* what;
		Launch launch;
		int status;
		std::string err;       // all of standard error, once progress lines are taken out
		std::string progress;  // part of the progress lines that came before it, then
		                       // erased; empty when there must be none
		std::string out;       // part of standard output, when not empty
	};
	std::string missing = (fs::path(sDir) / "missing.mkv").string();
	std::string nowhere = (fs::path(sDir) / "nowhere").string();
	std::string full = Folder("full");
	// A folder where the third image would go: renaming the image to its
	// name fails half way through the run.
	std::string blocked = Folder("blocked");
	fs::create_directory(fs::path(blocked) / "40.png");
	std::string unrecorded = Folder("unrecorded");
	std::string records = Folder("records");
	std::string images = Folder("images");
	std::string quiet = Folder("quiet");
	std::string piped = Folder("piped");
	const std::string help = " (see cadrelle-split --help)\n";
	std::vector<Case> cases = {
		{"version", {{"--version"}, true}, 0, "", "",
			"cadrelle-split " CADRELLE_VERSION "\n"},
		{"help", {{"--help"}, true}, 0, "", "", "Exit status: 0"},
		{"unknown option", {{sMovie, "--bogus"}}, 2,
			"cadrelle-split: unknown option --bogus" + help, "", ""},
		{"value missing", {{sMovie, "--every"}}, 2,
			"cadrelle-split: --every needs a value" + help, "", ""},
		{"bad value", {{sMovie, "--every", "0"}, true}, 2,
			"cadrelle-split: --every wants a whole number of 1 or more, not \"0\"" + help, "",
			""},
		{"two movies", {{sMovie, sMovie}}, 2,
			"cadrelle-split: more than one movie given (" + sMovie + ", " + sMovie + ")" + help,
			"", ""},
		{"unknown format", {{sMovie, "--format", "gif"}}, 2,
			"cadrelle-split: no image format \"gif\" (see --list-formats)\n", "", ""},
		{"backwards range", {{sMovie, "--frames", "10-5"}}, 2,
			"cadrelle-split: frame range \"10-5\" is backwards (write it 5-10)" + help, "", ""},
		{"raw on a terminal", {{sMovie, "--raw", "--frames", "0"}, true, 0, nullptr, true}, 2,
			"cadrelle-split: raw frames are not written to a terminal (send standard output to "
			"a file or a pipe)\n", "", ""},
		{"no movie", {{"--quiet"}}, 2, "cadrelle-split: no movie given" + help, "", ""},
		{"movie missing", {{missing, "--info"}}, 1,
			"cadrelle-split: " + missing + ": cannot open movie: No such file or directory\n",
			"", ""},
		{"frame outside", {{sMovie, "--frames", "3,120", "--out", images}, true}, 1,
			"cadrelle-split: " + sMovie + ": frame 120 is not in the movie (it has 120 frames)\n",
			"", ""},
		// A folder that is missing is made, with its parents; one that
		// cannot be is refused before any frame is decoded.
		{"folder made", {{sMovie, "--frames", "0", "--out", nowhere + "/deeper"}}, 0, "", "", ""},
		{"folder cannot be made", {{sMovie, "--frames", "0", "--out", sMovie + "/in"}}, 1,
			"cadrelle-split: " + sMovie + "/in: cannot be made as a folder: Not a directory\n",
			"", ""},
		// A file that cannot grow to its size, as on a full disk.
		{"write fails", {{sMovie, "--every", "20", "--out", full, "--format", "bmp"}, true,
			100000}, 1, "cadrelle-split: " + full + "/0.bmp: cannot be written: File too large\n",
			"", ""},
		{"raw output fails", {{sMovie, "--raw", "--frames", "0-9"}, false, 100000}, 1,
			"cadrelle-split: standard output: frame 0 cannot be written: File too large\n", "",
			""},
		// Every image fits and the manifest does not: the run fails at its
		// end, as when an image cannot be written.
		{"manifest write fails", {{sTiny, "--out", unrecorded, "--manifest",
			records + "/m.json"}, false, 4096}, 1,
			"cadrelle-split: " + records + "/m.json: cannot be written: File too large\n", "", ""},
		// The progress line is taken off before the error line.
		{"write fails half way", {{sMovie, "--every", "20", "--out", blocked}, true}, 1,
			"cadrelle-split: " + blocked + "/40.png: cannot be written: Is a directory\n",
			" of 6 frames, ", ""},
		{"images on a terminal", {{sMovie, "--every", "4", "--out", images}, true}, 0, "",
			" of 30 frames, ", ""},
		{"images on a pipe", {{sMovie, "--every", "4", "--out", piped}}, 0, "", "", ""},
		{"images, quiet", {{sMovie, "--every", "4", "--out", quiet, "--quiet"}, true}, 0, "",
			"", ""},
		{"raw to a file", {{sMovie, "--raw", "--frames", "0-9"}, true}, 0, "", " of 10 frames, ",
			""},
		{"info", {{sMovie, "--info"}, true}, 0, "", "", "frames 120\nwidth 320\n"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		Outcome run = Split(c.launch);
		EXPECT_EQ(run.status, c.status);
		std::string err = run.err;
		if (!c.progress.empty()) {
			// Each redraw starts by erasing the line; the last erase ends it.
			ASSERT_EQ(err.compare(0, kErase.size(), kErase), 0) << err;
			size_t last = err.rfind(kErase);
			std::string lines = err.substr(0, last);
			EXPECT_NE(lines.find("cadrelle-split: "), std::string::npos) << lines;
			EXPECT_NE(lines.find(c.progress), std::string::npos) << lines;
			EXPECT_NE(lines.find(" fps, "), std::string::npos) << lines;
			EXPECT_NE(lines.find(" left"), std::string::npos) << lines;
			EXPECT_EQ(lines.find('\n'), std::string::npos) << "redrawn in place: " << lines;
			err = err.substr(last + kErase.size());
		} else {
			EXPECT_EQ(err.find('\r'), std::string::npos) << err;
		}
		EXPECT_EQ(err, c.err);
		EXPECT_LE(Lines(err), 1u);
		if (!c.out.empty()) {
			EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
		}
	}
	// Every image was written, whatever the progress line did.
	for (const std::string& folder : {images, quiet, piped}) {
		size_t count = 0;
		for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
			EXPECT_TRUE(CompletePng(entry.path())) << entry.path();
			count++;
		}
		EXPECT_EQ(count, 30u) << folder;
	}
	EXPECT_TRUE(CompletePng(fs::path(nowhere) / "deeper" / "0.png"));
	// The failed writes left no cut-short image, under its name or another.
	EXPECT_TRUE(fs::is_empty(full));
	// Nor a manifest, whole or cut short, under its name or another.
	EXPECT_TRUE(fs::is_empty(records));
	std::set<std::string> names;
	for (const fs::directory_entry& entry : fs::directory_iterator(blocked))
		names.insert(entry.path().filename().string());
	EXPECT_EQ(names, (std::set<std::string>{"0.png", "20.png", "40.png"}));
}

// Ctrl-C in the middle of an export: the program ends by the signal, the
// progress line is taken off the terminal, and every file under an image's
// name is a whole image; no temporary file is left.
TEST_F(SplitCommandLine, CtrlCLeavesOnlyWholeImages)
{
	Watchdog watchdog("cadrelle-split stopped by Ctrl-C", 120s);
	std::string folder = Folder("stopped");
	Launch launch{{sMovie, "--out", folder}, true};
	launch.interruptWhen = [](const std::string& err) {
		return err.find(" of 120 frames") != std::string::npos;
	};
	Outcome run = Split(launch);
	EXPECT_EQ(run.signal, SIGINT);
	ASSERT_GE(run.err.size(), kErase.size());
	EXPECT_EQ(run.err.substr(run.err.size() - kErase.size()), kErase) << run.err;
	// Frames are encoded several at once but named in order: what is there
	// is the first frames, each whole.
	std::set<std::string> names;
	for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
		std::string name = entry.path().filename().string();
		EXPECT_NE(name[0], '.') << "a temporary file is left: " << name;
		EXPECT_TRUE(CompletePng(entry.path())) << name;
		names.insert(name);
	}
	EXPECT_GE(names.size(), 1u);
	EXPECT_LT(names.size(), 120u) << "the run was not stopped before its end";
	for (size_t frame = 0; frame < names.size(); frame++)
		EXPECT_EQ(names.count(std::to_string(frame) + ".png"), 1u) << frame;
}

} // namespace
