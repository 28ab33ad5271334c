#pragma once
// The frames picked, written: as raw rows on standard output or as image
// files, with the manifest of what was written, the progress line on a
// terminal, and with --scenes over frames taken in order, as the scene pass
// reaches them.

#include <SupportDefs.h>

class MovieDecomposer;
class RunReport;
class StandardOutput;
struct FramePicks;
struct Options;
struct RunPlan;

// 0, or the exit status, told.
int write_frames(MovieDecomposer* decomposer, int64 count, const Options& options,
	const RunPlan& plan, const FramePicks& picks, StandardOutput* output, RunReport* report);
