#pragma once
// What cadrelle-split tells of a movie as a whole (--info --json, and the
// head of a JSON manifest): its file, picture size, frame count, frame rate,
// rotation and the colour conversion its pixels are made with; and the start
// and length of each frame from the stream's timestamps.

#include <string>

#include <FrameFacts.h>
#include <SupportDefs.h>

class MovieDecomposer;

struct MovieFacts {
	std::string movie;
	int64 bytes = 0;
	int32 width = 0;
	int32 height = 0;
	int64 frames = 0;
	track_timing timing;
	conversion_facts conversion;

	// From the facts above: decides the movie's path and file size, agrees
	// the shown size as --info does, and decodes frame 0 for its conversion
	// (when it has frames), which stays unknown when that frame does not
	// decode. The decomposer's diagnostics are its own; false only when no
	// size can be agreed, where --info fails too.
	bool Gather(MovieDecomposer* decomposer, const char* path);

	bool HasTimes() const { return !timing.starts.empty(); }
	// Seconds from the start of frame 0 to the given timestamp.
	double SecondsFromStart(int64 timestamp) const;
	// The frame's length in seconds; 0 without timestamps.
	double DurationOf(int64 frame) const;
	// Seconds from one timestamp to a later one. Damaged streams carry
	// timestamps near the 64-bit limits: the difference is taken wider.
	double Seconds(int64 from, int64 to) const;
	std::string TimeBase() const;

	// Frames a second on average, 0 when unknown; whether frames last
	// differently (more than a tick's rounding apart).
	double AverageFrameRate() const;
	bool VariableFrameRate() const;

	// "key": value pairs, one a line with the given indent, comma-separated,
	// without the braces around them.
	std::string JsonFields(const char* indent) const;
};
