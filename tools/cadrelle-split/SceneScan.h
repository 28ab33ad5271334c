#pragma once
// Where the scenes of a movie start (--scenes): every frame is decoded in
// turn, small, and compared with the one before. The change between two
// frames is their mean absolute difference over the blue, green and red
// bytes, in percent of full scale (mafd); a frame's score is the smaller of
// its mafd and how much its mafd differs from the previous frame's, over
// 100. A cut scores high on both; steady motion such as a pan changes every
// pixel a little, frame after frame, and scores low on the second. A frame
// whose score is above the threshold starts a scene; frame 0 starts the
// first.

#include <vector>

#include <SupportDefs.h>

class MovieDecomposer;

class SceneScan {
public:
	static constexpr double kDefaultThreshold = 0.3;

	// The first frame of each scene, ascending. B_OK, or the status with the
	// frame that did not decode in *failedFrame.
	static status_t Run(MovieDecomposer* decomposer, int64 count, int32 width, int32 height,
		double threshold, std::vector<int64>* starts, int64* failedFrame);
};
