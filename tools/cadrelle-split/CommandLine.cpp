/*
 * Turns argv into an Options record and, when the program should stop at once, an exit status. One
 * table, kOptions, drives both the parsing and the --help text: read_command_line looks each
 * argument up with find_option and writes through the row's member pointers, so a plain option
 * needs no parsing code of its own. Once the arguments are used up, check_combinations judges the
 * whole set, which makes the order of options irrelevant to it. Values stay as text pointing into
 * argv; they are not converted to numbers here, and argv must outlive the result.
 */
#include "CommandLine.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Report.h"

namespace {

// One option: the words that give it, what it sets, and its lines in --help.
// A new option is a row here, and a line in check_combinations when it does
// not go with some others.
struct OptionRow {
	// The kind decides whether "=VALUE" is accepted (find_option) and whether the next argument is
	// consumed (read_command_line). A new kind needs a case in the latter's switch, and a place in
	// find_option's test if it takes "=".
	enum Kind {
		kSwitch,      // the word alone
		kValued,      // the word and its value: "--out DIR" or "--out=DIR"
		kThreshold,   // the word, and a number when one follows: "--scenes 0.3"
		kHelp,
		kVersion,
	};

	Kind kind;
	const char* shortName;          // "-q", or null
	const char* name;
	const char* value;              // what --help calls the value, or null
	// Which of the two member pointers must be set follows from the kind: kSwitch writes through
	// on, kValued through text, kThreshold may use both. They are used without a null check, so a
	// row lacking one its kind needs is undefined behaviour.
	bool Options::* on = nullptr;   // set by the word
	const char* Options::* text = nullptr;  // the value given
	const char* help;               // its lines in --help, one "\n" between them
};

constexpr OptionRow Switch(const char* name, bool Options::* on, const char* help)
{
	return {OptionRow::kSwitch, nullptr, name, nullptr, on, nullptr, help};
}

// Chosen over the shorter overload by the extra leading string. The short name is matched as a
// whole word only, so "-qv" is not read as -q and -v.
constexpr OptionRow Switch(const char* shortName, const char* name, bool Options::* on,
	const char* help)
{
	return {OptionRow::kSwitch, shortName, name, nullptr, on, nullptr, help};
}

constexpr OptionRow Valued(const char* name, const char* value, const char* Options::* text,
	const char* help)
{
	return {OptionRow::kValued, nullptr, name, value, nullptr, text, help};
}

// In the order --help lists them.
const OptionRow kOptions[] = {
	Switch("--info", &Options::info, "print \"frames N\", \"width W\" and \"height H\""),
	Switch("--json", &Options::json,
		"with --info: the movie's facts as JSON (size, frame count and\n"
		"rate, rotation, colour matrix and range)"),
	Switch("--raw", &Options::raw,
		"write each frame's rows (B, G, R, X bytes) to standard output"),
	Valued("--frames", "LIST", &Options::frames,
		"frames by number from 0, in the order given: 0,7,2,10-20"),
	Valued("--every", "N", &Options::every, "every N-th frame, from frame 0"),
	Valued("--at", "TIMES", &Options::at,
		"frames shown at moments, after those of --frames:\n"
		"12.5,1:02.040 (moments), 10-20 (a span), 10-20/0.5 (steps)"),
	Switch("--keyframes", &Options::keyframes, "of the frames taken, the key frames only"),
	{OptionRow::kThreshold, nullptr, "--scenes", "[T]", &Options::scenes,
		&Options::sceneThreshold,
		"of the frames taken, the first of each scene only; T, the\n"
		"change that starts one, from 0 to 1 (default: 0.1)"},
	Valued("--format", "NAME", &Options::format,
		"image format by name or extension (default: the first listed)"),
	Switch("--deinterlace", &Options::deinterlace,
		"fill in the second field's lines of each frame the movie stores\n"
		"interlaced (DV, broadcast or camcorder video: combs on whatever\n"
		"moves) from the first field's, one still a frame"),
	Switch("--list-formats", &Options::listFormats,
		"print the image formats, a name and an extension a line"),
	Valued("--out", "DIR", &Options::out,
		"folder for the image files, made with its parents when\n"
		"missing (default: the current one)"),
	Valued("--prefix", "TEXT", &Options::prefix, "text before the number in each file name"),
	Valued("--suffix", "TEXT", &Options::suffix,
		"text after it (default: the format's extension, as .png)"),
	Valued("--initial-number", "N", &Options::initialNumber,
		"number in the name of frame 0 (default: 0)"),
	Valued("--digits", "N", &Options::digits,
		"at least N digits in the number, zeros in front (1 to 18)"),
	Valued("--manifest", "FILE", &Options::manifest,
		"record each frame written: number, time, timestamp, duration,\n"
		"picture type, key flag, file, size, SHA-256 (JSON when FILE\n"
		"ends in .json, else CSV)"),
	Switch("--skip-existing", &Options::skipExisting,
		"leave out the frames whose file is already there"),
	Valued("--threads", "N", &Options::threads,
		"encode at most N images at once (default: one per core)"),
	Switch("-q", "--quiet", &Options::quiet, "no progress line on a terminal"),
	Switch("-v", "--verbose", &Options::verbose,
		"show the media libraries' own lines about the movie on\n"
		"standard error (as CADRELLE_MEDIA_LOG=warning does)"),
	{OptionRow::kHelp, "-h", "--help", nullptr, nullptr, nullptr, "print this and exit"},
	{OptionRow::kVersion, nullptr, "--version", nullptr, nullptr, nullptr,
		"print the version and exit"},
};

// The tool name is passed once for each %s in the text; a usage line added here needs another
// argument.
void synopsis(FILE* stream)
{
	fprintf(stream,
		"usage: %s MOVIE --info [--json]\n"
		"       %s MOVIE --raw [--frames LIST | --every N] [--at TIMES] [--keyframes]\n"
		"                      [--scenes [T]] [--deinterlace] [--manifest FILE] [--quiet]\n"
		"       %s MOVIE [--frames LIST | --every N] [--at TIMES] [--keyframes]\n"
		"                      [--scenes [T]] [--deinterlace] [--format NAME] [--out DIR]\n"
		"                      [--prefix TEXT] [--suffix TEXT] [--initial-number N]\n"
		"                      [--digits N] [--manifest FILE] [--skip-existing]\n"
		"                      [--threads N] [--quiet]\n"
		"       %s --list-formats | --help | --version\n",
		kToolName, kToolName, kToolName, kToolName);
}

void usage(FILE* stream)
{
	// The option in a column of its own, its help beside it.
	constexpr int kColumn = 18;
	// The stream is the caller's choice: --help sends this to standard output, while a bare
	// command prints just the synopsis to standard error.
	synopsis(stream);
	fprintf(stream, "\n");
	for (const OptionRow& row : kOptions) {
		std::string words = row.shortName ? std::string(row.shortName) + ", " : std::string();
		words += row.name;
		if (row.value)
			words += std::string(" ") + row.value;
		std::string help = row.help;
		// Continuation lines are indented by 2 + 18 + 2 = 22 spaces, the width the format below
		// puts before the help. The search resumes just past the newline handled, so inserted
		// spaces shift the later ones without any being missed.
		for (size_t at = help.find('\n'); at != std::string::npos; at = help.find('\n', at + 1))
			help.insert(at + 1, 2 + kColumn + 2, ' ');
		// The width pads but never cuts. "--initial-number N" is exactly 18 characters and just
		// fits; longer words would push their first help line out of the column.
		fprintf(stream, "  %-*s  %s\n", kColumn, words.c_str(), help.c_str());
	}
	fprintf(stream,
		"\n"
		"Exit status: 0 when done, 1 when the movie cannot be read or a file cannot be\n"
		"written, 2 when the command line is wrong. See cadrelle-split(1).\n");
}

// What may follow --scenes as its threshold rather than be the movie.
bool looks_like_threshold(const char* text)
{
	// Looks at the characters only: "0.3" passes, "clip.mp4" and "" do not. A movie named "300"
	// straight after --scenes would count as the threshold, whereas "./300" would not, because of
	// the slash.
	return *text && strspn(text, "0123456789.") == strlen(text);
}

// The row the argument gives, and the value written into it ("--out=DIR"),
// when it has one; null when it is no option's.
const OptionRow* find_option(const char* argument, const char** attached)
{
	*attached = nullptr;
	for (const OptionRow& row : kOptions) {
		if (row.shortName && strcmp(argument, row.shortName) == 0)
			return &row;
		size_t length = strlen(row.name);
		if (strncmp(argument, row.name, length) != 0)
			continue;
		// The prefix matched, so reading the character after it stays within the string. It must
		// be the end or "=", which keeps "--formats" from being taken for --format.
		if (argument[length] == '\0')
			return &row;
		// "--info=1" fails this test because a switch takes no value, and ends up reported as an
		// unknown option. "--out=" passes and attaches an empty string, which is not null and so
		// counts as given.
		if (argument[length] == '=' && (row.kind == OptionRow::kValued
				|| row.kind == OptionRow::kThreshold)) {
			*attached = argument + length + 1;
			return &row;
		}
	}
	return nullptr;
}

// Options that do not go together, or that leave nothing to do: the exit
// status of the first such, once told.
std::optional<int> check_combinations(const Options& options, int argc)
{
	// Comes first because listing formats is the one job here that needs no movie; the checks
	// below would otherwise demand one.
	if (options.listFormats) {
		if (options.movie || options.info || options.raw)
			return bad_usage("--list-formats takes no movie");
		return std::nullopt;
	}
	if (!options.movie) {
		// argc counts the program name, so above 1 something was typed, such as "--raw" alone, and
		// the message names what is lacking. With nothing typed, the synopsis is more use.
		if (argc > 1)
			return bad_usage("no movie given");
		synopsis(stderr);
		return kBadUsage;
	}
	if (options.info && options.raw)
		return bad_usage("--info and --raw do not go together");
	if (options.format && (options.info || options.raw))
		return bad_usage("--format goes with image files, not with --info or --raw");
	if (options.frames && options.every)
		return bad_usage("--frames and --every do not go together");
	if (options.at && options.every)
		return bad_usage("--at and --every do not go together");
	if (options.info && (options.at || options.keyframes || options.scenes))
		return bad_usage("--at, --keyframes and --scenes pick frames to write, not --info");
	if (options.info && options.deinterlace)
		return bad_usage("--deinterlace changes the frames written, not --info");
	if (options.skipExisting && (options.info || options.raw))
		return bad_usage("--skip-existing goes with image files, not with --info or --raw");
	if (options.json && !options.info)
		return bad_usage("--json goes with --info");
	if (options.manifest && options.info)
		return bad_usage("--manifest records frames written, not --info");
	// Catches "--manifest=", where the pointer is set but the text is empty.
	if (options.manifest && !*options.manifest)
		return bad_usage("--manifest needs a file name");
	if (options.digits && (options.info || options.raw))
		return bad_usage("--digits goes with image files, not with --info or --raw");
	if (options.threads && (options.info || options.raw))
		return bad_usage("--threads goes with image files, not with --info or --raw");
	// As compressors do: pictures as bytes would garble the terminal.
	if (options.raw && isatty(STDOUT_FILENO)) {
		fprintf(stderr, "%s: raw frames are not written to a terminal (send standard output "
			"to a file or a pipe)\n", kToolName);
		return kBadUsage;
	}
	return std::nullopt;
}

} // namespace

CommandLine read_command_line(int argc, char** argv)
{
	CommandLine line;
	Options& options = line.options;
	for (int i = 1; i < argc; i++) {
		const char* argument = argv[i];
		const char* attached = nullptr;
		const OptionRow* row = find_option(argument, &attached);
		if (!row) {
			// A lone "-" and an empty argument are not options and go on as the movie. A movie
			// whose name starts with a dash has to be written with a path, as "./-clip.mp4".
			if (argument[0] == '-' && argument[1] != '\0') {
				line.exitStatus = bad_usage(std::string("unknown option ") + argument);
				return line;
			}
			if (options.movie) {
				line.exitStatus = bad_usage(std::string("more than one movie given (")
					+ options.movie + ", " + argument + ")");
				return line;
			}
			options.movie = argument;
			continue;
		}
		switch (row->kind) {
			case OptionRow::kHelp:
				// Help and version act as soon as they are met: later arguments are not read and
				// combinations not checked, but an error earlier on the line has already returned.
				usage(stdout);
				line.exitStatus = 0;
				return line;
			case OptionRow::kVersion:
				printf("%s %s\n", kToolName, CADRELLE_VERSION);
				line.exitStatus = 0;
				return line;
			case OptionRow::kSwitch:
				options.*row->on = true;
				break;
			case OptionRow::kThreshold:
				options.*row->on = true;
				// The number is optional, so the next argument is taken only if it looks like one:
				// "--scenes 0.3 clip.mp4" consumes 0.3, "--scenes clip.mp4" leaves the movie for
				// the next round. Without a number the text keeps its earlier value.
				if (attached)
					options.*row->text = attached;
				else if (i + 1 < argc && looks_like_threshold(argv[i + 1]))
					options.*row->text = argv[++i];
				break;
			case OptionRow::kValued:
				if (attached) {
					options.*row->text = attached;
				} else if (i + 1 < argc) {
					// Takes the next argument whatever it looks like, so "--initial-number -5"
					// hands on "-5", and "--out --raw" names a folder "--raw". When an option is
					// repeated, the last value stands.
					options.*row->text = argv[++i];
				} else {
					line.exitStatus = bad_usage(std::string(row->name) + " needs a value");
					return line;
				}
				break;
		}
	}
	// Left empty when nothing clashes, which tells the caller to go on with the options.
	line.exitStatus = check_combinations(options, argc);
	return line;
}
