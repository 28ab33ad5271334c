#pragma once
// What a cadrelle-split command line asks for, read as it was written: each
// option's word, checked only against the others. What the words mean (a
// number, a list of frames, a format) is read by the run's plan.

#include <optional>

struct Options {
	const char* movie = nullptr;
	bool info = false;
	bool raw = false;
	bool listFormats = false;
	bool quiet = false;
	bool verbose = false;
	bool json = false;
	bool keyframes = false;
	bool skipExisting = false;
	bool scenes = false;
	bool deinterlace = false;
	const char* sceneThreshold = nullptr;
	const char* format = nullptr;
	const char* frames = nullptr;
	const char* every = nullptr;
	const char* out = ".";
	const char* prefix = "";
	const char* suffix = nullptr;
	const char* initialNumber = nullptr;
	const char* digits = nullptr;
	const char* manifest = nullptr;
	const char* at = nullptr;
	const char* threads = nullptr;
};

struct CommandLine {
	Options options;
	// Set when the run ends here: 0 after --help or --version, else the
	// status of a command line that does not say what to do (already told).
	std::optional<int> exitStatus;
};

CommandLine read_command_line(int argc, char** argv);
