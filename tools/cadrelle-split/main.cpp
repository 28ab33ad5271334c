// cadrelle-split: the frames of a movie from the command line, through the
// same MovieDecomposer the application uses.
//
//   cadrelle-split MOVIE --info [--json]
//   cadrelle-split MOVIE --raw [--frames LIST | --every N] [--at TIMES] [--keyframes]
//                  [--scenes [T]] [--manifest FILE]
//   cadrelle-split MOVIE [--frames LIST | --every N] [--at TIMES] [--keyframes]
//                  [--scenes [T]] [--format NAME] [--out DIR]
//                  [--prefix TEXT] [--suffix TEXT] [--initial-number N] [--digits N]
//                  [--manifest FILE] [--skip-existing]
//   cadrelle-split --list-formats
//
// Exit status: 0 done, 1 a movie that cannot be read or a file that cannot be
// written, 2 a command line that does not say what to do; the manual page
// (cadrelle-split.1, beside this file) tells it to users.

#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <algorithm>
#include <functional>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include <Bitmap.h>
#include <EntryRef.h>
#include <FrameExport.h>
#include <MediaFile.h>
#include <LibraryCalls.h>
#include <MediaLog.h>
#include <MediaTrack.h>
#include <MovieDecomposer.h>
#include <OutputFormats.h>
#include <OutputName.h>
#include <StagedFile.h>

#include "CommandLine.h"
#include "FileDigest.h"
#include "FrameSelection.h"
#include "FrameWriter.h"
#include "Manifest.h"
#include "MovieFacts.h"
#include "SceneScan.h"
#include "TimeSelection.h"
#include "ProgressLine.h"
#include "RunPlan.h"
#include "Report.h"

namespace {

// Far longer than any one call into the media libraries takes on a sound
// movie, even a huge picture on one core.
constexpr int kStallSeconds = 60;

// The progress line of the export under way, taken off the terminal before
// anything else is said there.
ProgressLine* sProgress = nullptr;

// What went wrong, with the progress line taken off the terminal first.
int failed_erasing(const std::string& file, const std::string& reason)
{
	if (sProgress)
		sProgress->Erase();
	return failed(file, reason);
}

// Ctrl-C, a closed terminal or a kill: no half-written image is left, nor a
// progress line, and the program ends by the signal as the shell expects.
void on_signal(int signal)
{
	StagedFile::RemoveAllFromSignal();
	ProgressLine::EraseFromSignal();
	raise(signal);
}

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

// Why picking frames by kind, scene or time left none.
std::string nothing_taken(const Options& options)
{
	bool wholeMovie = !options.frames && !options.every && !options.at;
	if (options.keyframes && options.scenes)
		return wholeMovie ? "no key frame in the movie starts a scene"
						  : "no key frame among the frames taken starts a scene";
	if (options.keyframes)
		return wholeMovie ? "no key frame in the movie" : "no key frame among the frames taken";
	if (options.scenes)
		return "no scene starts among the frames taken";
	return "no frame is shown at the times given";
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

// The decomposer takes encoded video only: a movie of uncompressed pictures
// is refused for that, not for having no video.
bool has_uncompressed_video(const entry_ref& ref)
{
	BMediaFile file(&ref);
	if (file.InitCheck() != B_OK)
		return false;
	for (int32 i = 0; i < file.CountTracks(); i++) {
		BMediaTrack* track = file.TrackAt(i);
		if (!track)
			continue;
		media_format format;
		bool raw = track->EncodedFormat(&format) == B_OK && format.type == B_MEDIA_RAW_VIDEO;
		file.ReleaseTrack(track);
		if (raw)
			return true;
	}
	return false;
}

// Makes a folder and the folders above it that are missing, as mkdir -p:
// B_OK when it is there as a folder.
status_t make_folders(const std::string& path)
{
	for (size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
		std::string part = path.substr(0, at);
		if (!part.empty() && mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
			return -errno;
		if (at == std::string::npos)
			break;
	}
	struct stat folder;
	if (stat(path.c_str(), &folder) != 0)
		return -errno;
	return S_ISDIR(folder.st_mode) ? B_OK : B_NOT_A_DIRECTORY;
}

// The SHA-256 of a file's bytes as the manifest records it; empty when no
// digest could be made.
std::string sha256_of(const void* bytes, size_t size)
{
	Sha256 digest;
	if (!digest.InitCheck())
		return std::string();
	digest.Update(bytes, size);
	return digest.Hex();
}

} // namespace

int main(int argc, char** argv)
{
	CommandLine commandLine = read_command_line(argc, argv);
	if (commandLine.exitStatus)
		return *commandLine.exitStatus;
	const Options& options = commandLine.options;
	if (options.verbose)
		media_log::Show(media_log::Level::kWarnings);

	if (options.listFormats)
		return list_formats();
	RunPlan plan;
	if (int status = make_plan(options, &plan))
		return status;

	// Standard output carries only what was asked for (the frames
	// themselves, with --raw): the decomposer keeps its diagnostics for the
	// one-line reasons told here.
	FILE* output = stdout;
	if (!catch_signals()) {
		fprintf(stderr, "%s: cannot catch signals: %s\n", kToolName, strerror(errno));
		return kFailed;
	}
	// A library that never comes back from a call (a decoder's threads
	// waiting on each other over a damaged movie) ends the run in one line,
	// as a movie that cannot be read, instead of hanging it for ever. The
	// thread in that call holds what it holds: only calls that take no lock
	// it may hold are made here.
	std::string stalledLine = std::string(kToolName) + ": " + options.movie
		+ ": cannot be read: the decoder did not come back in "
		+ std::to_string(kStallSeconds) + " s\n";
	LibraryStallWatch stallWatch(kStallSeconds, [&stalledLine] {
		StagedFile::RemoveAllFromSignal();
		ProgressLine::EraseFromSignal();
		ssize_t written = write(STDERR_FILENO, stalledLine.data(), stalledLine.size());
		(void)written;
		_exit(kFailed);
	});

	entry_ref ref;
	if (!ref_for_path(options.movie, &ref))
		return failed_erasing(options.movie, "not a usable path");
	MovieDecomposer decomposer(ref, false);
	status_t status = decomposer.InitCheck();
	if (status != B_OK) {
		return failed_erasing(options.movie, std::string("cannot open movie: ")
			+ (status != B_ERROR ? strerror(status)
				: has_uncompressed_video(ref) ? "uncompressed video is not read"
				: "no video track"));
	}
	int64 count = decomposer.CountFrames();

	// A frame that does not decode, told with what the decomposer said. It
	// says nothing when it could not even make the bitmap.
	auto undecodable = [&](int64 frame) {
		std::string reason = decomposer.TakeDiagnostic().String();
		if (reason.empty())
			reason = "no bitmap for it (the movie gives no picture size, or memory ran out)";
		fclose(output);
		return failed_erasing(options.movie, "frame " + std::to_string(frame) + " cannot be decoded: "
			+ reason);
	};

	if (options.info && options.json) {
		MovieFacts facts;
		if (!facts.Gather(&decomposer, options.movie))
			return undecodable(0);
		fprintf(output, "{\n%s\n}\n", facts.JsonFields("  ").c_str());
		if (fclose(output) != 0)
			return failed_erasing("standard output", strerror(errno));
		return 0;
	}
	if (options.info) {
		// The size the frames will have, agreed as for decoding them: the
		// count needs no picture, and neither does this.
		uint32 width = 0;
		uint32 height = 0;
		if (count > 0 && decomposer.GetFrameSize(&width, &height) != B_OK)
			return undecodable(0);
		fprintf(output, "frames %lld\nwidth %u\nheight %u\n", (long long)count, width, height);
		if (fclose(output) != 0)
			return failed_erasing("standard output", strerror(errno));
		return 0;
	}

	std::vector<int64> frames;
	int64 outside = 0;
	// --frames and --at add up; --at alone takes only its own.
	if ((options.frames || !options.at) && !plan.selection.Resolve(count, &frames, &outside))
		return failed_erasing(options.movie, "frame " + std::to_string(outside)
			+ " is not in the movie (it has " + std::to_string(count) + " frames)");
	track_timing timing;
	if ((options.at || options.keyframes) && decomposer.GetTiming(&timing) != B_OK)
		timing = track_timing();
	if (options.at) {
		std::vector<int64> timed;
		std::string error;
		if (!plan.times.Resolve(timing, &timed, &error))
			return failed_erasing(options.movie, error);
		frames.insert(frames.end(), timed.begin(), timed.end());
	}
	// --keyframes and --scenes keep, of the frames taken, those they name.
	auto keep_only = [&frames](const std::vector<int64>& named) {
		std::vector<int64> kept;
		for (int64 frame : frames) {
			if (std::binary_search(named.begin(), named.end(), frame))
				kept.push_back(frame);
		}
		frames.swap(kept);
	};
	// The decoder's flag decides; the container's marks say which frames
	// may have it. Where the timestamps do not tell them apart, every frame
	// taken is decoded and looked at.
	bool checkKey = options.keyframes;
	if (options.keyframes && !timing.starts.empty()) {
		keep_only(timing.keyFrames);
		// Finding scenes looks at every frame in turn: no key frames alone.
		// Where they cannot be read alone (a decoder that does not open),
		// each is read as any frame is, and a failure is told as it is there.
		if (!options.scenes && decomposer.SetKeyFramesOnly(true) != B_OK)
			checkKey = true;
	} else if (options.keyframes) {
		std::vector<int64> keys;
		for (int64 frame : frames) {
			BBitmap* bitmap = decomposer.GetBitmap(frame);
			if (!bitmap || !bitmap->IsValid()) {
				delete bitmap;
				return undecodable(frame);
			}
			delete bitmap;
			frame_facts facts;
			if (decomposer.GetFrameFacts(&facts) == B_OK && facts.key)
				keys.push_back(frame);
		}
		std::sort(keys.begin(), keys.end());
		keep_only(keys);
		checkKey = false;
	}
	// Scenes are found in one pass over the movie. Frames taken in order
	// are written as the pass reaches them, from the picture it looked at;
	// in another order, the pass first finds them all.
	SceneScan scan(&decomposer, plan.sceneThreshold);
	bool writeWhileScanning = options.scenes && !frames.empty()
		&& std::adjacent_find(frames.begin(), frames.end(), std::greater_equal<int64>())
			== frames.end();
	if (options.scenes && !writeWhileScanning && !frames.empty()) {
		std::vector<int64> starts;
		for (int64 frame = 0; frame < count; frame++) {
			bool startsScene = false;
			if (scan.Look(frame, &startsScene) != B_OK)
				return undecodable(frame);
			if (startsScene)
				starts.push_back(frame);
		}
		keep_only(starts);
	}

	// The manifest's folder is tried before any frame is written, and the
	// facts of its head gathered.
	std::unique_ptr<Manifest> manifest;
	MovieFacts movieFacts;
	if (options.manifest) {
		manifest.reset(new Manifest(options.manifest, options.raw, output));
		status = manifest->CheckWritable();
		if (status != B_OK) {
			fclose(output);
			return failed_erasing(options.manifest, std::string("cannot be written: ") + strerror(status));
		}
		if (!movieFacts.Gather(&decomposer, options.movie))
			return undecodable(0);
		// A first frame that did not decode is told if it is taken, by its
		// own read.
		decomposer.TakeDiagnostic();
	}
	// What the manifest says of the frame just written.
	auto record_for = [&](int64 frame) {
		ManifestRecord record;
		if (decomposer.GetFrameFacts(&record.facts) != B_OK || record.facts.frame != frame) {
			record.facts = frame_facts();
			record.facts.frame = frame;
		}
		return record;
	};

	// Raw frames on a terminal would be drawn over by the line.
	bool showProgress = !options.quiet && isatty(STDERR_FILENO)
		&& !(options.raw && isatty(fileno(output)));
	// While scanning, the frames looked at count.
	ProgressLine progress(STDERR_FILENO, showProgress,
		writeWhileScanning ? count : int64(frames.size()));
	sProgress = &progress;
	int64 done = 0;
	int64 offset = 0;
	// Frames written, or left as a resumed run found them.
	int64 taken = 0;
	// Writes one frame taken as raw rows: 0, or the exit status that ends
	// the run.
	auto write_raw = [&](int64 frame) -> int {
		BBitmap* bitmap = decomposer.GetBitmap(frame);
		if (!bitmap || !bitmap->IsValid()) {
			delete bitmap;
			return undecodable(frame);
		}
		if (checkKey && !record_for(frame).facts.key) {
			delete bitmap;
			return 0;
		}
		taken++;
		status = write_frame_raw(bitmap, output);
		status_t recorded = B_OK;
		if (status == B_OK && manifest) {
			ManifestRecord record = record_for(frame);
			record.offset = offset;
			record.bytes = raw_frame_size(bitmap);
			recorded = sha256_of_raw(bitmap, &record.sha256);
			if (recorded == B_OK)
				manifest->Add(record);
		}
		offset += raw_frame_size(bitmap);
		delete bitmap;
		if (status != B_OK) {
			fclose(output);
			return failed_erasing("standard output", "frame " + std::to_string(frame)
				+ " cannot be written: " + strerror(status));
		}
		// A record without its digest would be a manifest that cannot
		// vouch for the frame: the run ends as when the manifest cannot
		// be written, before it is.
		if (recorded != B_OK) {
			fclose(output);
			return failed_erasing(options.manifest, std::string("cannot be written: ")
				+ strerror(recorded));
		}
		return 0;
	};

	// Image files: the same engine as the window's export, frames decoded
	// here in turn and encoded several at once, each told here in the order
	// taken; the first failure ends the run, with no later file written.
	if (!options.raw) {
		status = make_folders(options.out);
		if (status != B_OK) {
			fclose(output);
			return failed_erasing(options.out, std::string("cannot be made as a folder: ")
				+ strerror(status));
		}
	}
	int exitStatus = 0;
	auto committed = [&](const FrameExport::Outcome& outcome) {
		switch (outcome.failed) {
			case FrameExport::kNoStep:
				break;
			case FrameExport::kNotKey:
				// Marked key by the container, not by the decoder: not taken.
				if (!writeWhileScanning)
					progress.Done(++done);
				return true;
			case FrameExport::kDecode:
				exitStatus = failed_erasing(options.movie, "frame " + std::to_string(outcome.frame)
					+ " cannot be decoded: " + (outcome.reason.empty()
						? "no bitmap for it (the movie gives no picture size, or memory ran out)"
						: outcome.reason));
				return false;
			case FrameExport::kOpen:
			case FrameExport::kTranslate:
			case FrameExport::kWrite:
				exitStatus = failed_erasing(outcome.path, std::string("cannot be written: ")
					+ strerror(outcome.status));
				return false;
		}
		taken++;
		if (manifest) {
			// A record without its digest would be a manifest that cannot
			// vouch for the file.
			if (outcome.digest.empty()) {
				exitStatus = failed_erasing(options.manifest, std::string("cannot be written: ")
					+ strerror(B_NO_MEMORY));
				return false;
			}
			ManifestRecord record;
			record.facts = outcome.facts;
			if (!outcome.hasFacts)
				record.facts.frame = outcome.frame;
			record.file = plan.names.NameOf(outcome.path);
			record.sha256 = outcome.digest;
			record.bytes = outcome.bytes;
			manifest->Add(record);
		}
		if (!writeWhileScanning)
			progress.Done(++done);
		return true;
	};
	FrameExport::Options exportOptions;
	exportOptions.threads = plan.threads;
	exportOptions.keyFramesOnly = checkKey;
	exportOptions.whyUndecoded = [&decomposer] {
		return std::string(decomposer.TakeDiagnostic().String());
	};
	if (manifest)
		exportOptions.digest = sha256_of;
	std::unique_ptr<FrameExport> run;
	if (!options.raw)
		run.reset(new FrameExport(&decomposer, plan.format.translator, plan.format.type, exportOptions,
			committed));
	// Writes one frame taken: 0, or the exit status that ends the run.
	auto write_frame = [&](int64 frame) -> int {
		if (options.raw)
			return write_raw(frame);
		std::string path = plan.names.PathOf(frame);
		// A resumed run: what an earlier one wrote is whole, since every
		// image gets its name only once complete.
		struct stat existing;
		if (options.skipExisting && lstat(path.c_str(), &existing) == 0) {
			taken++;
			if (!writeWhileScanning)
				progress.Done(++done);
			return 0;
		}
		if (!run->Add(frame, path)) {
			fclose(output);
			return exitStatus;
		}
		return 0;
	};
	if (writeWhileScanning) {
		for (int64 frame = 0; frame < count; frame++) {
			bool startsScene = false;
			if (scan.Look(frame, &startsScene) != B_OK) {
				// The frames taken before it are written first, as they
				// were reached.
				if (run && run->Finish() != B_OK && exitStatus != 0) {
					fclose(output);
					return exitStatus;
				}
				return undecodable(frame);
			}
			if (startsScene && std::binary_search(frames.begin(), frames.end(), frame)) {
				exitStatus = write_frame(frame);
				if (exitStatus != 0)
					return exitStatus;
			}
			progress.Done(frame + 1);
		}
	} else {
		for (int64 frame : frames) {
			exitStatus = write_frame(frame);
			if (exitStatus != 0)
				return exitStatus;
			if (options.raw)
				progress.Done(++done);
		}
	}
	if (run) {
		status = run->Finish();
		if (exitStatus != 0) {
			fclose(output);
			return exitStatus;
		}
		if (status != B_OK) {
			fclose(output);
			return failed_erasing(options.out, std::string("cannot be written: ") + strerror(status));
		}
	}
	progress.Erase();
	sProgress = nullptr;
	// A run whose picks left no frame has nothing to show for itself.
	if (taken == 0 && (options.keyframes || options.scenes || options.at)) {
		fclose(output);
		return failed_erasing(options.movie, nothing_taken(options));
	}
	if (manifest) {
		status = manifest->Write(movieFacts);
		if (status != B_OK) {
			fclose(output);
			return failed_erasing(options.manifest, std::string("cannot be written: ") + strerror(status));
		}
	}
	if (fclose(output) != 0)
		return failed_erasing("standard output", strerror(errno));
	return 0;
}
