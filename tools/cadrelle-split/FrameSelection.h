#pragma once
// Which frames a run of cadrelle-split takes, and in which order: a list of
// indices and inclusive ranges ("0,7,2,10-20", taken in the order written),
// every n-th frame from 0, or all of them.

#include <string>
#include <vector>

#include <SupportDefs.h>

class FrameSelection {
public:
	// False, with a message in *error, for a list that does not parse.
	bool ParseList(const char* list, std::string* error);
	void SetEvery(int64 step) { fEvery = step; }

	// The frames of a movie of count frames; false, with the first frame
	// outside the movie in *outside, when the list names one.
	bool Resolve(int64 count, std::vector<int64>* frames, int64* outside) const;

private:
	struct Range {
		int64 first;
		int64 last;
	};

	std::vector<Range> fRanges;
	bool fHasList = false;
	int64 fEvery = 0;
};
