#pragma once
// The line that tells, on a terminal, how far a long export has come: frames
// done of the total, frames a second and the time left. It is redrawn in
// place, at most a few times a second, and erased when the work ends, so
// that what stays on the terminal is only what the run had to say.

#include <SupportDefs.h>

class ProgressLine {
public:
	// Draws on fd only when shown is true; the caller decides that from
	// whether fd is a terminal and whether it was asked to be quiet.
	ProgressLine(int fd, bool shown, int64 total);
	~ProgressLine();

	// count frames of the total are done.
	void Done(int64 count);

	// Takes the line off the terminal, before another message or at the end.
	void Erase();

	// Erase for a signal handler: only async-signal-safe calls.
	static void EraseFromSignal();

private:
	int fFd;
	bool fShown;
	int64 fTotal;
	bigtime_t fStart;
	bigtime_t fLastDrawn = -1;
};
