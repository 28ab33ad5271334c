#pragma once
// Which frames a run writes, and in which order: those of the plan's picks
// by number and by time, then, of those, the key frames (--keyframes) and
// the first of each scene (--scenes).

#include <vector>

#include <SupportDefs.h>

class MovieDecomposer;
class RunReport;
struct Options;
struct RunPlan;

struct FramePicks {
	std::vector<int64> frames;
	// The decoder's own key flag still decides each frame as it is written:
	// the container's marks only said which frames may have it.
	bool checkKey = false;
	// Scenes are found in one pass over the movie. Frames taken in order
	// are written as the pass reaches them, from the picture it looked at;
	// in another order, the pass first finds them all, and frames holds only
	// the first of each scene.
	bool writeWhileScanning = false;
};

// 0, or the exit status (told) of a pick outside the movie, or of a frame
// that had to be decoded to pick and did not decode.
int pick_frames(MovieDecomposer* decomposer, int64 count, const Options& options,
	const RunPlan& plan, RunReport* report, FramePicks* picks);
