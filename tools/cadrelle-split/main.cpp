// cadrelle-split: the frames of a movie from the command line, through the
// same MovieDecomposer the application uses.
//
//   cadrelle-split MOVIE --info
//   cadrelle-split MOVIE --raw [--frames LIST | --every N]
//   cadrelle-split MOVIE [--frames LIST | --every N] [--format NAME] [--out DIR]
//                  [--prefix TEXT] [--suffix TEXT] [--initial-number N]
//   cadrelle-split --list-formats

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include <Bitmap.h>
#include <EntryRef.h>
#include <FrameFileWriter.h>
#include <MovieDecomposer.h>
#include <OutputFormats.h>
#include <OutputName.h>

#include "DiagnosticTrap.h"
#include "FrameSelection.h"
#include "FrameWriter.h"

namespace {

const char* kName = "cadrelle-split";

void usage(FILE* stream)
{
	fprintf(stream,
		"usage: %s MOVIE --info\n"
		"       %s MOVIE --raw [--frames LIST | --every N]\n"
		"       %s MOVIE [--frames LIST | --every N] [--format NAME] [--out DIR]\n"
		"                      [--prefix TEXT] [--suffix TEXT] [--initial-number N]\n"
		"       %s --list-formats\n"
		"\n"
		"  --info              print \"frames N\", \"width W\" and \"height H\"\n"
		"  --raw               write each frame's rows (B, G, R, X bytes) to standard output\n"
		"  --frames LIST       frames by number from 0, in the order given: 0,7,2,10-20\n"
		"  --every N           every N-th frame, from frame 0\n"
		"  --format NAME       image format by name or extension (default: the first listed)\n"
		"  --list-formats      print the image formats, a name and an extension a line\n"
		"  --out DIR           folder for the image files (default: the current one)\n"
		"  --prefix TEXT       text before the number in each file name\n"
		"  --suffix TEXT       text after it (default: the format's extension, as .png)\n"
		"  --initial-number N  number in the name of frame 0 (default: 0)\n",
		kName, kName, kName, kName);
}

struct Options {
	const char* movie = nullptr;
	bool info = false;
	bool raw = false;
	bool listFormats = false;
	const char* format = nullptr;
	const char* frames = nullptr;
	const char* every = nullptr;
	const char* out = ".";
	const char* prefix = "";
	const char* suffix = nullptr;
	const char* initialNumber = nullptr;
};

bool parse_integer(const char* text, long long minimum, long long* value)
{
	if (!text || !*text)
		return false;
	char* end = nullptr;
	errno = 0;
	long long parsed = strtoll(text, &end, 10);
	if (errno != 0 || *end != '\0' || parsed < minimum || parsed > INT32_MAX)
		return false;
	*value = parsed;
	return true;
}

// 0 when parsed, else the exit status.
int parse_options(int argc, char** argv, Options* options)
{
	struct Valued {
		const char* name;
		const char** target;
	} valued[] = {
		{"--frames", &options->frames},
		{"--every", &options->every},
		{"--format", &options->format},
		{"--out", &options->out},
		{"--prefix", &options->prefix},
		{"--suffix", &options->suffix},
		{"--initial-number", &options->initialNumber},
	};
	for (int i = 1; i < argc; i++) {
		const char* argument = argv[i];
		if (strcmp(argument, "--help") == 0 || strcmp(argument, "-h") == 0) {
			usage(stdout);
			return -1;
		}
		if (strcmp(argument, "--info") == 0) {
			options->info = true;
			continue;
		}
		if (strcmp(argument, "--raw") == 0) {
			options->raw = true;
			continue;
		}
		if (strcmp(argument, "--list-formats") == 0) {
			options->listFormats = true;
			continue;
		}
		bool matched = false;
		for (Valued& option : valued) {
			size_t length = strlen(option.name);
			if (strncmp(argument, option.name, length) != 0)
				continue;
			if (argument[length] == '=') {
				*option.target = argument + length + 1;
			} else if (argument[length] == '\0') {
				if (i + 1 >= argc) {
					fprintf(stderr, "%s: %s needs a value\n", kName, option.name);
					return 2;
				}
				*option.target = argv[++i];
			} else {
				continue;
			}
			matched = true;
			break;
		}
		if (matched)
			continue;
		if (argument[0] == '-' && argument[1] != '\0') {
			fprintf(stderr, "%s: unknown option %s\n", kName, argument);
			usage(stderr);
			return 2;
		}
		if (options->movie) {
			fprintf(stderr, "%s: more than one movie given (%s, %s)\n", kName, options->movie,
				argument);
			return 2;
		}
		options->movie = argument;
	}
	if (options->listFormats) {
		if (options->movie || options->info || options->raw) {
			fprintf(stderr, "%s: --list-formats takes no movie\n", kName);
			return 2;
		}
		return 0;
	}
	if (!options->movie) {
		usage(stderr);
		return 2;
	}
	if (options->info && options->raw) {
		fprintf(stderr, "%s: --info and --raw do not go together\n", kName);
		return 2;
	}
	if (options->format && (options->info || options->raw)) {
		fprintf(stderr, "%s: --format goes with image files, not with --info or --raw\n", kName);
		return 2;
	}
	if (options->frames && options->every) {
		fprintf(stderr, "%s: --frames and --every do not go together\n", kName);
		return 2;
	}
	return 0;
}

// The reference for a path: its folder made absolute, and its leaf. The
// media file reports a path that does not exist.
bool ref_for_path(const char* path, entry_ref* ref)
{
	std::string absolute(path);
	if (absolute.empty())
		return false;
	if (absolute[0] != '/') {
		char* cwd = getcwd(nullptr, 0);
		if (!cwd)
			return false;
		absolute = std::string(cwd) + "/" + absolute;
		free(cwd);
	}
	size_t slash = absolute.find_last_of('/');
	std::string leaf = absolute.substr(slash + 1);
	std::string folder = slash == 0 ? "/" : absolute.substr(0, slash);
	if (leaf.empty())
		return false;
	return ref->set_directory_path(folder.c_str()) == B_OK && ref->set_name(leaf.c_str()) == B_OK;
}

} // namespace

int main(int argc, char** argv)
{
	Options options;
	int parsed = parse_options(argc, argv, &options);
	if (parsed != 0)
		return parsed < 0 ? 0 : parsed;

	// Only image output asks the translators: --info and --raw start without
	// loading them.
	std::vector<OutputFormat> formats;
	if (options.listFormats || (!options.raw && !options.info))
		formats = OutputFormats::List();
	if (options.listFormats) {
		for (const OutputFormat& format : formats)
			printf("%s\t%s\n", format.name.c_str(), format.extension.c_str());
		return fflush(stdout) == 0 ? 0 : 1;
	}
	const OutputFormat* format = nullptr;
	if (!options.raw && !options.info) {
		format = options.format ? OutputFormats::Find(formats, options.format)
			: (formats.empty() ? nullptr : &formats[0]);
		if (!format) {
			if (options.format)
				fprintf(stderr, "%s: no image format \"%s\" (see --list-formats)\n", kName,
					options.format);
			else
				fprintf(stderr, "%s: no image format is available\n", kName);
			return 2;
		}
	}

	FrameSelection selection;
	std::string error;
	if (options.frames && !selection.ParseList(options.frames, &error)) {
		fprintf(stderr, "%s: %s\n", kName, error.c_str());
		return 2;
	}
	long long every = 0;
	if (options.every) {
		if (!parse_integer(options.every, 1, &every)) {
			fprintf(stderr, "%s: --every wants a whole number of 1 or more, not \"%s\"\n", kName,
				options.every);
			return 2;
		}
		selection.SetEvery(every);
	}
	long long initialNumber = 0;
	if (options.initialNumber && !parse_integer(options.initialNumber, INT32_MIN,
			&initialNumber)) {
		fprintf(stderr, "%s: --initial-number wants a whole number, not \"%s\"\n", kName,
			options.initialNumber);
		return 2;
	}
	std::string suffix;
	if (options.suffix)
		suffix = options.suffix;
	else if (format && !format->extension.empty())
		suffix = "." + format->extension;

	FILE* output = nullptr;
	DiagnosticTrap diagnostics;
	if (!diagnostics.Set(&output)) {
		fprintf(stderr, "%s: cannot set up standard output: %s\n", kName, strerror(errno));
		return 1;
	}

	entry_ref ref;
	if (!ref_for_path(options.movie, &ref)) {
		fprintf(stderr, "%s: %s: not a usable path\n", kName, options.movie);
		return 1;
	}
	MovieDecomposer decomposer(ref);
	status_t status = decomposer.InitCheck();
	if (status != B_OK) {
		// The reason is in the status; the decomposer's line says it again.
		diagnostics.TakeLast();
		fprintf(stderr, "%s: %s: cannot open movie: %s\n", kName, options.movie,
			status == B_ERROR ? "no video track" : strerror(status));
		return 1;
	}
	int64 count = decomposer.CountFrames();

	// A frame that does not decode, told with what the decomposer said.
	auto undecodable = [&](int64 frame) {
		std::string reason = diagnostics.TakeLast();
		fprintf(stderr, "%s: %s: frame %lld cannot be decoded%s%s\n", kName, options.movie,
			(long long)frame, reason.empty() ? "" : ": ", reason.c_str());
		fclose(output);
		return 1;
	};

	if (options.info) {
		// The shown size is that of a decoded frame: the decomposer is the
		// only way to the movie.
		int32 width = 0;
		int32 height = 0;
		if (count > 0) {
			BBitmap* first = decomposer.GetBitmap(0);
			if (!first || !first->IsValid()) {
				delete first;
				return undecodable(0);
			}
			width = first->PixelWidth();
			height = first->PixelHeight();
			delete first;
		}
		fprintf(output, "frames %lld\nwidth %d\nheight %d\n", (long long)count, int(width),
			int(height));
		return fclose(output) == 0 ? 0 : 1;
	}

	std::vector<int64> frames;
	int64 outside = 0;
	if (!selection.Resolve(count, &frames, &outside)) {
		fprintf(stderr, "%s: %s: frame %lld is not in the movie (it has %lld frames)\n", kName,
			options.movie, (long long)outside, (long long)count);
		return 1;
	}

	FrameFileWriter writer(&decomposer, format ? format->translator : 0,
		format ? format->type : 0);
	for (int64 frame : frames) {
		if (options.raw) {
			BBitmap* bitmap = decomposer.GetBitmap(frame);
			if (!bitmap || !bitmap->IsValid()) {
				delete bitmap;
				return undecodable(frame);
			}
			status = write_frame_raw(bitmap, output);
			delete bitmap;
			if (status != B_OK) {
				fprintf(stderr, "%s: writing frame %lld: %s\n", kName, (long long)frame,
					strerror(status));
				fclose(output);
				return 1;
			}
			continue;
		}
		// The same writing as the window's export: a file that fails is
		// left empty, never cut short.
		std::string path = std::string(options.out) + "/"
			+ OutputName::Make(options.prefix, int32(initialNumber), frame, suffix.c_str())
				  .String();
		FrameFileWriter::Step failed = FrameFileWriter::kNoStep;
		status = writer.Write(frame, path.c_str(), &failed);
		if (failed == FrameFileWriter::kDecode)
			return undecodable(frame);
		if (status != B_OK) {
			fprintf(stderr, "%s: cannot write %s: %s\n", kName, path.c_str(), strerror(status));
			fclose(output);
			return 1;
		}
	}
	if (fclose(output) != 0) {
		fprintf(stderr, "%s: writing standard output: %s\n", kName, strerror(errno));
		return 1;
	}
	return 0;
}
