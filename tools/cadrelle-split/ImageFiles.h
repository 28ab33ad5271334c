#pragma once
// Image files, through the same engine as the window's export: frames
// decoded here in turn and encoded several at once, each told here in the
// order taken; the first failure ends the run, with no later file written.
// With --skip-existing a resumed run leaves the files an earlier one wrote.

#include <memory>

#include <FrameExport.h>

#include "FrameSink.h"

struct RunPlan;

class ImageFiles : public FrameSink {
public:
	ImageFiles(const Run& run, const RunPlan& plan, bool skipExisting);
	~ImageFiles() override;

	// Makes the folder, with its parents when missing, and starts the
	// encoders: 0, or the exit status, told.
	int Start();

	int Write(int64 frame) override;
	status_t Finish() override;

private:
	// What the run does on hearing of a frame: false ends it.
	bool Committed(const FrameExport::Outcome& outcome);

	const RunPlan& fPlan;
	bool fSkipExisting;
	std::unique_ptr<FrameExport> fExport;
};
