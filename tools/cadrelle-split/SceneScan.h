#pragma once
// Where the scenes of a movie start (--scenes). Every frame is looked at in
// turn as the mean brightness of blocks of 8 × 8 samples, and compared with
// the frame before: the change is the mean absolute difference of the
// blocks, in percent of full scale (mafd), and a frame's score is the
// smaller of its mafd and how far its mafd is from the previous frame's,
// over 100 (the same score as the ffmpeg tool's scene measure, on blocks
// rather than on single samples). A cut scores high on both; steady motion
// such as a pan changes the picture a little, frame after frame, and scores
// low on the second. A frame whose score is above the threshold starts a
// scene; frame 0 starts the first.

#include <memory>

#include <FrameFacts.h>
#include <SupportDefs.h>

class MovieDecomposer;

class SceneScan {
public:
	static constexpr double kDefaultThreshold = 0.1;

	SceneScan(MovieDecomposer* decomposer, double threshold);

	// Looks at frame, the one after the last looked at (0 first), and says
	// whether it starts a scene. Its picture stays with the decomposer: a
	// GetBitmap of it next decodes nothing.
	status_t Look(int64 frame, bool* startsScene);

private:
	// The look of a picture the decoder cannot show as brightness: made
	// from its pixels.
	status_t LookAtPixels(int64 frame, frame_look* look);

	MovieDecomposer* fDecomposer;
	double fThreshold;
	frame_look fLooks[2];
	int fCurrent = 0;
	bool fHasPrevious = false;
	double fPreviousMafd = 0;
};
