#pragma once
// Looks at decoded pictures without converting them: the brightness plane
// that the decoder delivers is averaged over blocks where it lies, so that
// a pass over every frame of a movie (finding its scene changes) costs
// little more than decoding it.

#include <vector>

#include <SupportDefs.h>

#include "FrameFacts.h"

struct AVFrame;

class PictureLooks {
public:
	// Fills look with the shown part of picture's brightness in blocks of
	// look->block samples. B_NOT_SUPPORTED for pictures whose brightness is
	// not stored apart (packed, paletted, RGB) and for blocks of no size.
	status_t Look(const AVFrame& picture, frame_look* look);

private:
	std::vector<uint32> fColumns;   // the sums of a row of blocks, kept between pictures
};
