/*
 * Moves the progress line on, if the run counts frames.
 */
#include "FrameSink.h"

#include "RunReport.h"

void FrameSink::Counted()
{
	if (fRun.countsFrames)
		fRun.report->ProgressDone(++fDone);
}
