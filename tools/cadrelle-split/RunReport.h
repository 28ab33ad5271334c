#pragma once
// What a run tells on standard error as it goes: the progress line on a
// terminal, and, when the run cannot go on, the one line that says why.
// Standard output is closed before that line, so that the frames it carries
// come out before the reason they stop.

#include <memory>
#include <string>

#include <SupportDefs.h>

class MovieDecomposer;
class ProgressLine;
class StandardOutput;

class RunReport {
public:
	RunReport(const char* movie, StandardOutput* output);
	~RunReport();

	// The line of the frames to write, drawn only when shown.
	void ShowProgress(bool shown, int64 total);
	void ProgressDone(int64 count);
	// Takes the line off the terminal for good.
	void EndProgress();

	// "cadrelle-split: FILE: reason": kFailed.
	int Failed(const std::string& file, const std::string& reason);
	int MovieFailed(const std::string& reason);
	// "FILE: cannot be written: " and the error.
	int NotWritten(const std::string& file, status_t status);
	// A frame that does not decode, told with what the decoder said of it.
	// It says nothing when it could not even make the bitmap.
	int Undecodable(int64 frame, const std::string& reason);
	int Undecodable(int64 frame, MovieDecomposer* decomposer);

	// The end of a run that did all it was asked: standard output closed,
	// 0, or kFailed when its last bytes did not get out.
	int Finished();

private:
	std::string fMovie;
	StandardOutput* fOutput;
	std::unique_ptr<ProgressLine> fProgress;
};
