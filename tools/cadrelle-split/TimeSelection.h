#pragma once
// Frames picked by time (--at): "12.5" or "1:02.040" (a moment), "10-20" (the
// frames shown from the first moment up to the second), "10-20/0.5" (the
// moments from 10 to 20, half a second apart). Each moment stands for the
// frame shown then: the last frame whose start is at or before it, counted
// from the start of frame 0. Times are kept to the nanosecond and compared
// with the stream's own timestamps exactly, so variable frame rates and time
// bases that no decimal holds come out right.

#include <string>
#include <vector>

#include <FrameFacts.h>
#include <SupportDefs.h>

class TimeSelection {
public:
	// False, with a message in *error, for a list that does not parse.
	bool Parse(const char* list, std::string* error);

	// The frames, in the order written (a frame that several moments of one
	// step fall on, once). False, with the reason in *error, for a time
	// outside the movie.
	bool Resolve(const track_timing& timing, std::vector<int64>* frames,
		std::string* error) const;

private:
	struct Item {
		int64 first;        // nanoseconds
		int64 last;         // == first for a moment
		int64 step;         // 0: a moment or a range
		std::string text;
	};

	std::vector<Item> fItems;
};
