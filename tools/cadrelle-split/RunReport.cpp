/*
 * Keeps the progress line and the error line of a run from mixing on the terminal. The specific
 * failure methods only build their text and pass it down to Failed, whose exit status comes back
 * through them for the caller to return.
 */
#include "RunReport.h"

#include <unistd.h>

#include <cstring>

#include <MovieDecomposer.h>

#include "ProgressLine.h"
#include "Report.h"
#include "StandardOutput.h"

RunReport::RunReport(const char* movie, StandardOutput* output)
	: fMovie(movie), fOutput(output)
{
}

// Defined here because the header only declares ProgressLine, and unique_ptr needs the complete
// type to delete it.
RunReport::~RunReport() = default;

void RunReport::ShowProgress(bool shown, int64 total)
{
	fProgress.reset(new ProgressLine(STDERR_FILENO, shown, total));
}

void RunReport::ProgressDone(int64 count)
{
	if (fProgress)
		fProgress->Done(count);
}

void RunReport::EndProgress()
{
	// Destroying the line also erases it, and later ProgressDone calls then do nothing.
	fProgress.reset();
}

int RunReport::Failed(const std::string& file, const std::string& reason)
{
	// The frames already on their way out come before the line that tells
	// why no more follow.
	fOutput->Close();
	// Erased first, or the message would continue on the end of the progress line.
	if (fProgress)
		fProgress->Erase();
	return failed(file, reason);
}

int RunReport::MovieFailed(const std::string& reason)
{
	return Failed(fMovie, reason);
}

int RunReport::NotWritten(const std::string& file, status_t status)
{
	return Failed(file, std::string("cannot be written: ") + strerror(status));
}

int RunReport::Undecodable(int64 frame, const std::string& reason)
{
	return MovieFailed("frame " + std::to_string(frame) + " cannot be decoded: "
		+ (reason.empty()
			? "no bitmap for it (the movie gives no picture size, or memory ran out)" : reason));
}

int RunReport::Undecodable(int64 frame, MovieDecomposer* decomposer)
{
	return Undecodable(frame, std::string(decomposer->TakeDiagnostic().String()));
}

int RunReport::Finished()
{
	int error = fOutput->Close();
	if (error != 0)
		return Failed("standard output", strerror(error));
	return 0;
}
