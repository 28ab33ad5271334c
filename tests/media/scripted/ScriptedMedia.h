#pragma once
// A media layer that does what a test tells it and writes down every call,
// for the decomposer's track choice and failure handling: the cases a real
// file cannot be made to show (a track object that cannot be made, a format
// that cannot be read, a file object that cannot be created).

#include <string>
#include <vector>

#include <MediaDefs.h>
#include <SupportDefs.h>

struct ScriptedTrack {
	media_type type = B_MEDIA_ENCODED_VIDEO;
	uint32 width = 32;
	uint32 height = 16;
	bool trackAtFails = false;       // TrackAt gives NULL for this index
	status_t encodedStatus = B_OK;
	int64 frames = 10;
};

struct MediaScript {
	bool fileAllocationFails = false;
	status_t initStatus = B_OK;
	std::vector<ScriptedTrack> tracks;

	// What DecodedFormat does: its result, and the size it writes back
	// (0 keeps what was asked for), success or not.
	status_t decodedStatus = B_OK;
	uint32 agreedWidth = 0;
	uint32 agreedHeight = 0;
	status_t seekStatus = B_OK;
	status_t readStatus = B_OK;

	// Written by the layer.
	std::vector<std::string> calls;
	media_format lastRequest = {};
	int32 tracksOut = 0;
	int32 filesOut = 0;

	std::string Calls() const
	{
		std::string text;
		for (const std::string& call : calls)
			text += (text.empty() ? "" : ", ") + call;
		return text;
	}
};

// The one script; each test sets it up afresh.
extern MediaScript gScript;

// The pixel ReadFrames writes for frame n: blue and green the frame number,
// red 0x5a, fourth byte 255.
inline uint32 scripted_pixel(int64 frame)
{
	return 0xff5a0000u | (uint32(frame) & 0xffffu);
}
