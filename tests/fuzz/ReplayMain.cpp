// Replays fuzzing inputs with the normal build: every file of the folders
// given goes through the fuzzing target in this process (under the
// sanitizers of the build), and, with --split TOOL, through cadrelle-split's
// --info (and --json), --raw (every 7th frame, key frames, scenes) and image
// export with a manifest, which must read the movie or refuse it in one line.
//
//   fuzz_movie_replay [--split TOOL] FOLDER|FILE...

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "MovieFuzzTarget.h"

namespace {

// Longer than any input of the corpus needs, even under the sanitizers.
constexpr unsigned kToolSeconds = 120;

void collect(const std::string& path, std::vector<std::string>* files)
{
	struct stat info;
	if (stat(path.c_str(), &info) != 0) {
		fprintf(stderr, "fuzz_movie_replay: %s: %s\n", path.c_str(), strerror(errno));
		exit(2);
	}
	if (!S_ISDIR(info.st_mode)) {
		files->push_back(path);
		return;
	}
	DIR* folder = opendir(path.c_str());
	if (!folder) {
		fprintf(stderr, "fuzz_movie_replay: %s: %s\n", path.c_str(), strerror(errno));
		exit(2);
	}
	std::vector<std::string> found;
	while (dirent* entry = readdir(folder)) {
		if (entry->d_name[0] != '.')
			found.push_back(path + "/" + entry->d_name);
	}
	closedir(folder);
	std::sort(found.begin(), found.end());
	for (const std::string& file : found)
		collect(file, files);
}

// Pins this process to the first count of its cores (0: gives it back those
// it had). In the process the inputs are read on one core: the libraries
// choose their threads differently there (the scaler once leaked on it).
// The tool's runs go on all cores, and some again on two, where frame
// threads outnumber the cores (libdav1d once waited for ever there).
void use_cores(int count)
{
	static cpu_set_t all;
	static bool saved = false;
	if (!saved) {
		if (sched_getaffinity(0, sizeof all, &all) != 0)
			return;
		saved = true;
	}
	cpu_set_t wanted = all;
	if (count > 0) {
		CPU_ZERO(&wanted);
		for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; cpu++) {
			if (CPU_ISSET(cpu, &all)) {
				CPU_SET(cpu, &wanted);
				taken++;
			}
		}
	}
	sched_setaffinity(0, sizeof wanted, &wanted);
}

// Runs the tool on the movie; empty when it read the movie or refused it
// with exit status 1 and one line, else what went wrong.
std::string run_tool(const char* tool, const std::string& movie,
	const std::vector<std::string>& options)
{
	std::vector<const char*> arguments = {tool, movie.c_str()};
	std::string what;
	for (const std::string& option : options) {
		arguments.push_back(option.c_str());
		what += (what.empty() ? "" : " ") + option;
	}
	arguments.push_back(nullptr);
	int pipes[2];
	if (pipe(pipes) != 0)
		return std::string("pipe: ") + strerror(errno);
	pid_t child = fork();
	if (child < 0)
		return std::string("fork: ") + strerror(errno);
	if (child == 0) {
		int null = open("/dev/null", O_WRONLY);
		dup2(null, STDOUT_FILENO);
		dup2(pipes[1], STDERR_FILENO);
		close(pipes[0]);
		close(pipes[1]);
		// A hang ends in SIGALRM, which the parent reports.
		alarm(kToolSeconds);
		execv(tool, const_cast<char* const*>(arguments.data()));
		_exit(127);
	}
	close(pipes[1]);
	std::string said;
	char buffer[4096];
	ssize_t length;
	while ((length = read(pipes[0], buffer, sizeof buffer)) > 0)
		said.append(buffer, size_t(length));
	close(pipes[0]);
	int status = 0;
	if (waitpid(child, &status, 0) != child)
		return std::string("waitpid: ") + strerror(errno);
	if (WIFSIGNALED(status))
		return what + ": ended by signal " + std::to_string(WTERMSIG(status)) + "\n" + said;
	int code = WEXITSTATUS(status);
	if (code == 0)
		return said.empty() ? "" : what + ": said something on success: " + said;
	size_t lines = size_t(std::count(said.begin(), said.end(), '\n'));
	if (code == 1 && lines == 1 && said.back() == '\n')
		return "";
	return what + ": exit status " + std::to_string(code) + ", " + std::to_string(lines)
		+ " lines:\n" + said;
}

void empty_folder(const std::string& path)
{
	DIR* folder = opendir(path.c_str());
	if (!folder)
		return;
	while (dirent* entry = readdir(folder)) {
		if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
			unlink((path + "/" + entry->d_name).c_str());
	}
	closedir(folder);
}

} // namespace

int main(int argc, char** argv)
{
	const char* tool = nullptr;
	std::vector<std::string> files;
	for (int i = 1; i < argc; i++) {
		if (strcmp(argv[i], "--split") == 0 && i + 1 < argc) {
			tool = argv[++i];
			continue;
		}
		collect(argv[i], &files);
	}
	if (files.empty()) {
		fprintf(stderr, "usage: fuzz_movie_replay [--split TOOL] FOLDER|FILE...\n");
		return 2;
	}
	std::string images;
	if (tool) {
		const char* base = getenv("TMPDIR");
		std::string pattern = std::string(base && *base ? base : "/tmp") + "/movie-replay-XXXXXX";
		if (!mkdtemp(pattern.data())) {
			fprintf(stderr, "fuzz_movie_replay: %s: %s\n", pattern.c_str(), strerror(errno));
			return 2;
		}
		images = pattern;
	}
	int failures = 0;
	for (const std::string& file : files) {
		size_t slash = file.find_last_of('/');
		std::string folder = slash == std::string::npos ? "." : file.substr(0, slash);
		std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
		// The decomposer's lines would bury the findings.
		fflush(stdout);
		int saved = dup(STDOUT_FILENO);
		int null = open("/dev/null", O_WRONLY);
		dup2(null, STDOUT_FILENO);
		close(null);
		use_cores(1);
		read_movie(folder.c_str(), name.c_str());
		use_cores(0);
		fflush(stdout);
		dup2(saved, STDOUT_FILENO);
		close(saved);
		if (!tool)
			continue;
		// Image files go to a folder of this run's own, emptied after each
		// input: the images' writers see the damaged pictures too.
		std::vector<std::vector<std::string>> runs = {{"--info"}, {"--info", "--json"},
			{"--raw", "--every", "7"}, {"--raw", "--keyframes"}, {"--raw", "--scenes"},
			{"--every", "7", "--format", "png", "--out", images, "--manifest",
				images + "/manifest.csv"}};
		for (const std::vector<std::string>& options : runs) {
			std::string wrong = run_tool(tool, file, options);
			if (!wrong.empty()) {
				fprintf(stderr, "%s: %s\n", file.c_str(), wrong.c_str());
				failures++;
			}
		}
		// Opening (which decodes the last GOP) and seeks, on two cores.
		use_cores(2);
		for (const std::vector<std::string>& options :
			{std::vector<std::string>{"--info"}, {"--raw", "--every", "7"}}) {
			std::string wrong = run_tool(tool, file, options);
			if (!wrong.empty()) {
				fprintf(stderr, "%s: on two cores: %s\n", file.c_str(), wrong.c_str());
				failures++;
			}
		}
		use_cores(0);
		empty_folder(images);
	}
	if (tool)
		rmdir(images.c_str());
	printf("replayed %zu inputs, %d failures\n", files.size(), failures);
	return failures == 0 ? 0 : 1;
}
