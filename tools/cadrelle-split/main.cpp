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
//
// A run goes through stages, each of which may end it with its exit status
// and the line that says why: the command line is read, its values made a
// plan, the movie opened, and then either its facts told (--info) or its
// frames picked and written.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <LibraryCalls.h>
#include <MediaLog.h>
#include <MovieDecomposer.h>

#include "CommandLine.h"
#include "FramePicks.h"
#include "Interruptions.h"
#include "MovieInfo.h"
#include "OpenMovie.h"
#include "Report.h"
#include "RunPlan.h"
#include "RunReport.h"
#include "StandardOutput.h"
#include "WriteFrames.h"

namespace {

// The stages that read the movie. Standard output is closed once, as the
// last of them ends or as one tells why the run stops.
int split(const Options& options, const RunPlan& plan)
{
	StandardOutput output;
	RunReport report(options.movie, &output);
	// Ctrl-C, a kill or a decoder that never comes back ends the run with no
	// half-written image left.
	if (!catch_signals()) {
		fprintf(stderr, "%s: cannot catch signals: %s\n", kToolName, strerror(errno));
		return kFailed;
	}
	std::unique_ptr<LibraryStallWatch> stallWatch = watch_for_stalls(options.movie);

	std::unique_ptr<MovieDecomposer> decomposer;
	if (int status = open_movie(options.movie, &report, &decomposer))
		return status;
	decomposer->SetDeinterlace(options.deinterlace);
	int64 count = decomposer->CountFrames();
	if (options.info) {
		if (int status = tell_info(decomposer.get(), count, options.movie, options.json,
				output.Stream(), &report))
			return status;
		return report.Finished();
	}
	FramePicks picks;
	if (int status = pick_frames(decomposer.get(), count, options, plan, &report, &picks))
		return status;
	if (int status = write_frames(decomposer.get(), count, options, plan, picks, &output,
			&report))
		return status;
	return report.Finished();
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
	return split(options, plan);
}
