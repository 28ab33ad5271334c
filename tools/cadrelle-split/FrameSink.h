#pragma once
// Where the frames a run takes go, one at a time in the order taken: raw
// rows on standard output (RawFrames) or image files (ImageFiles). A frame
// written, or left as a resumed run found it, is taken; the progress line
// counts the frames done, unless the run counts those its scene pass looks
// at instead.

#include <SupportDefs.h>

class Manifest;
class MovieDecomposer;
class RunReport;

class FrameSink {
public:
	// What the sinks share of the run, borrowed.
	struct Run {
		MovieDecomposer* decomposer;
		RunReport* report;
		Manifest* manifest;        // null without --manifest
		const char* manifestPath;
		bool checkKey;             // the decoder's key flag decides each frame
		bool countsFrames;         // the progress line counts the frames done
	};

	explicit FrameSink(const Run& run) : fRun(run) {}
	virtual ~FrameSink() = default;

	FrameSink(const FrameSink&) = delete;
	FrameSink& operator=(const FrameSink&) = delete;

	// 0, or the exit status that ends the run, its reason told.
	virtual int Write(int64 frame) = 0;
	// Writes what is still on its way: B_OK, or the error that kept it
	// from the disk. A frame that fails meanwhile is told, and Told gives
	// the run's exit status then.
	virtual status_t Finish() { return B_OK; }
	int Told() const { return fTold; }

	int64 Taken() const { return fTaken; }

protected:
	void Took() { fTaken++; }
	// A frame done, taken or not.
	void Counted();

	Run fRun;
	int fTold = 0;

private:
	int64 fTaken = 0;
	int64 fDone = 0;
};
