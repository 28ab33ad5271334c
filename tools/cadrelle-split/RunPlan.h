#pragma once
// What the options of a run ask for, read into values before the movie is
// opened: the image format, the frames picked by number and by time, the
// change that starts a scene, the encoding threads and the files' names. A
// value that does not read ends the run here, as a command line that does
// not say what to do.

#include <OutputFormats.h>

#include "FileNames.h"
#include "FrameSelection.h"
#include "TimeSelection.h"

struct Options;

struct RunPlan {
	// Image files, rather than --info or --raw.
	bool images = false;
	OutputFormat format;
	FileNames names;
	FrameSelection selection;
	TimeSelection times;
	double sceneThreshold = 0;
	int threads = 0;  // 0: one per core
};

// 0, or the exit status of the run (told).
int make_plan(const Options& options, RunPlan* plan);

// --list-formats: a format's name and extension a line.
int list_formats();
