#include "FramePicks.h"

#include <algorithm>
#include <functional>
#include <string>

#include <Bitmap.h>
#include <MovieDecomposer.h>

#include "CommandLine.h"
#include "RunPlan.h"
#include "RunReport.h"
#include "SceneScan.h"

namespace {

// --keyframes and --scenes keep, of the frames taken, those they name.
void keep_only(std::vector<int64>* frames, const std::vector<int64>& named)
{
	std::vector<int64> kept;
	for (int64 frame : *frames) {
		if (std::binary_search(named.begin(), named.end(), frame))
			kept.push_back(frame);
	}
	frames->swap(kept);
}

} // namespace

int pick_frames(MovieDecomposer* decomposer, int64 count, const Options& options,
	const RunPlan& plan, RunReport* report, FramePicks* picks)
{
	std::vector<int64>& frames = picks->frames;
	int64 outside = 0;
	// --frames and --at add up; --at alone takes only its own.
	if ((options.frames || !options.at) && !plan.selection.Resolve(count, &frames, &outside))
		return report->MovieFailed("frame " + std::to_string(outside)
			+ " is not in the movie (it has " + std::to_string(count) + " frames)");
	track_timing timing;
	if ((options.at || options.keyframes) && decomposer->GetTiming(&timing) != B_OK)
		timing = track_timing();
	if (options.at) {
		std::vector<int64> timed;
		std::string error;
		if (!plan.times.Resolve(timing, &timed, &error))
			return report->MovieFailed(error);
		frames.insert(frames.end(), timed.begin(), timed.end());
	}
	// The decoder's flag decides; the container's marks say which frames
	// may have it. Where the timestamps do not tell them apart, every frame
	// taken is decoded and looked at.
	picks->checkKey = options.keyframes;
	if (options.keyframes && !timing.starts.empty()) {
		keep_only(&frames, timing.keyFrames);
		// Finding scenes looks at every frame in turn: no key frames alone.
		// Where they cannot be read alone (a decoder that does not open),
		// each is read as any frame is, and a failure is told as it is there.
		if (!options.scenes && decomposer->SetKeyFramesOnly(true) != B_OK)
			picks->checkKey = true;
	} else if (options.keyframes) {
		std::vector<int64> keys;
		for (int64 frame : frames) {
			BBitmap* bitmap = decomposer->GetBitmap(frame);
			bool decoded = bitmap && bitmap->IsValid();
			delete bitmap;
			if (!decoded)
				return report->Undecodable(frame, decomposer);
			frame_facts facts;
			if (decomposer->GetFrameFacts(&facts) == B_OK && facts.key)
				keys.push_back(frame);
		}
		std::sort(keys.begin(), keys.end());
		keep_only(&frames, keys);
		picks->checkKey = false;
	}
	picks->writeWhileScanning = options.scenes && !frames.empty()
		&& std::adjacent_find(frames.begin(), frames.end(), std::greater_equal<int64>())
			== frames.end();
	if (options.scenes && !picks->writeWhileScanning && !frames.empty()) {
		SceneScan scan(decomposer, plan.sceneThreshold);
		std::vector<int64> starts;
		for (int64 frame = 0; frame < count; frame++) {
			bool startsScene = false;
			if (scan.Look(frame, &startsScene) != B_OK)
				return report->Undecodable(frame, decomposer);
			if (startsScene)
				starts.push_back(frame);
		}
		keep_only(&frames, starts);
	}
	return 0;
}
