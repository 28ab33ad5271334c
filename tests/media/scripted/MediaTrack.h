#pragma once
// BMediaTrack as the scripted media layer plays it (see ScriptedMedia.h).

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

private:
	int32 fIndex;
	media_format fDecoded = {};
	int64 fPosition = 0;
};
