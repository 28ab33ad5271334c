#include "WriteFrames.h"

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>

#include <MovieDecomposer.h>

#include "CommandLine.h"
#include "FramePicks.h"
#include "ImageFiles.h"
#include "Manifest.h"
#include "MovieFacts.h"
#include "RawFrames.h"
#include "RunPlan.h"
#include "RunReport.h"
#include "SceneScan.h"
#include "StandardOutput.h"

namespace {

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

// The frames taken, in the order taken.
int write_in_turn(const FramePicks& picks, FrameSink* sink)
{
	for (int64 frame : picks.frames) {
		if (int status = sink->Write(frame))
			return status;
	}
	return 0;
}

// Every frame looked at in turn, and those taken that start a scene written
// from the picture looked at.
int write_while_scanning(MovieDecomposer* decomposer, int64 count, double threshold,
	const FramePicks& picks, FrameSink* sink, RunReport* report)
{
	SceneScan scan(decomposer, threshold);
	for (int64 frame = 0; frame < count; frame++) {
		bool startsScene = false;
		if (scan.Look(frame, &startsScene) != B_OK) {
			// The frames taken before it are written first, as they were
			// reached.
			if (sink->Finish() != B_OK && sink->Told() != 0)
				return sink->Told();
			return report->Undecodable(frame, decomposer);
		}
		if (startsScene
			&& std::binary_search(picks.frames.begin(), picks.frames.end(), frame)) {
			if (int status = sink->Write(frame))
				return status;
		}
		report->ProgressDone(frame + 1);
	}
	return 0;
}

} // namespace

int write_frames(MovieDecomposer* decomposer, int64 count, const Options& options,
	const RunPlan& plan, const FramePicks& picks, StandardOutput* output, RunReport* report)
{
	// The manifest's folder is tried before any frame is written, and the
	// facts of its head gathered.
	std::unique_ptr<Manifest> manifest;
	MovieFacts movieFacts;
	if (options.manifest) {
		manifest.reset(new Manifest(options.manifest, options.raw, options.deinterlace,
			output->Stream()));
		status_t status = manifest->CheckWritable();
		if (status != B_OK)
			return report->NotWritten(options.manifest, status);
		if (!movieFacts.Gather(decomposer, options.movie))
			return report->Undecodable(0, decomposer);
		// A first frame that did not decode is told if it is taken, by its
		// own read.
		decomposer->TakeDiagnostic();
	}

	// Raw frames on a terminal would be drawn over by the line.
	bool showProgress = !options.quiet && isatty(STDERR_FILENO)
		&& !(options.raw && isatty(fileno(output->Stream())));
	// While scanning, the frames looked at count.
	report->ShowProgress(showProgress,
		picks.writeWhileScanning ? count : int64(picks.frames.size()));

	FrameSink::Run run = {decomposer, report, manifest.get(), options.manifest, picks.checkKey,
		!picks.writeWhileScanning};
	std::unique_ptr<FrameSink> sink;
	if (options.raw) {
		sink.reset(new RawFrames(run, output->Stream()));
	} else {
		ImageFiles* images = new ImageFiles(run, plan, options.skipExisting);
		sink.reset(images);
		if (int status = images->Start())
			return status;
	}
	int status = picks.writeWhileScanning
		? write_while_scanning(decomposer, count, plan.sceneThreshold, picks, sink.get(), report)
		: write_in_turn(picks, sink.get());
	if (status != 0)
		return status;
	status_t finished = sink->Finish();
	if (sink->Told() != 0)
		return sink->Told();
	if (finished != B_OK)
		return report->NotWritten(options.out, finished);
	report->EndProgress();

	// A run whose picks left no frame has nothing to show for itself.
	if (sink->Taken() == 0 && (options.keyframes || options.scenes || options.at))
		return report->MovieFailed(nothing_taken(options));
	if (manifest) {
		status_t written = manifest->Write(movieFacts);
		if (written != B_OK)
			return report->NotWritten(options.manifest, written);
	}
	return 0;
}
