#pragma once
// BMediaTrack as the scripted media layer plays it (see ScriptedMedia.h).

#include <FrameFacts.h>
#include <MediaDefs.h>
#include <SupportDefs.h>

class BMediaTrack {
public:
	explicit BMediaTrack(int32 index) : fIndex(index) {}

	int32 Index() const { return fIndex; }

	status_t EncodedFormat(media_format* format) const;
	int64 CountFrames();
	status_t DecodedFormat(media_format* format, uint32 flags = 0);
	status_t SeekToFrame(int64* frame, int32 flags = 0);
	status_t ReadFrames(void* buffer, int64* frameCount, media_header* header = nullptr);

	// What the decomposer passes on for cadrelle-split; scripts play no part.
	status_t GetTiming(track_timing*) { return B_NOT_SUPPORTED; }
	status_t GetFrameFacts(frame_facts*) const { return B_NOT_SUPPORTED; }
	status_t GetConversionFacts(conversion_facts*) const { return B_NOT_SUPPORTED; }
	status_t SetKeyFramesOnly(bool) { return B_NOT_SUPPORTED; }
	status_t ReadLook(frame_look*) { return B_NOT_SUPPORTED; }

private:
	int32 fIndex;
	media_format fDecoded = {};
	int64 fPosition = 0;
};
