#pragma once
// One stream of a media file. Video tracks decode frame-exactly: frame n is
// the n-th picture in presentation order, counted from 0, as a full decode of
// the stream from its start delivers it. Reading the frame after the last one
// decodes exactly one picture; a frame further ahead before the next key frame
// is reached by decoding forward; any other frame by a seek to a key frame at
// or before it.
//
// Tracks come from BMediaFile::TrackAt and go back with ReleaseTrack. Calls on
// one track must not overlap; different tracks are independent.

#include <memory>

#include <FrameFacts.h>
#include <MediaDefs.h>
#include <SupportDefs.h>

class TrackDecoder;
struct PictureOrientation;

class BMediaTrack {
public:
	BMediaTrack(const BMediaTrack&) = delete;
	BMediaTrack& operator=(const BMediaTrack&) = delete;

	status_t InitCheck() const;

	// The stream's own format. For video, u.encoded_video.output.display
	// gives the picture as it is shown (after rotation).
	status_t EncodedFormat(media_format* format) const;

	// Agrees the form ReadFrames delivers. Only video decodes, to B_RGB32 (or
	// B_RGBA32, both with a fourth byte of 255); a width, height or bytes per
	// row of 0 is filled in, any other size is honoured by scaling. Fails,
	// leaving the agreed form as it was, for what cannot be delivered.
	status_t DecodedFormat(media_format* format, uint32 flags = 0);

	// The exact number of frames (0 for a track that has none or cannot be
	// indexed).
	int64 CountFrames();
	bigtime_t Duration();
	int64 CurrentFrame() const;

	// Positions the track so that the next ReadFrames delivers *frame. A
	// frame outside the track fails with B_MEDIA_FRAME_OUT_OF_RANGE.
	status_t SeekToFrame(int64* frame, int32 flags = 0);

	// Decodes the next frame into buffer in the agreed form; *frameCount is
	// 1, or 0 with B_LAST_BUFFER_ERROR past the last frame.
	status_t ReadFrames(void* buffer, int64* frameCount, media_header* header = nullptr);

	// Video only. The stream's timestamps of its frames; what the decoder
	// said of the picture the last ReadFrames delivered; how it was turned
	// into pixels.
	status_t GetTiming(track_timing* timing);
	status_t GetFrameFacts(frame_facts* facts) const;
	status_t GetConversionFacts(conversion_facts* facts) const;
	// Decodes the key packets alone, for reading only the frames they hold
	// (others then fail to read); B_NOT_SUPPORTED for a stream whose
	// pictures can only be counted from its start.
	status_t SetKeyFramesOnly(bool only);
	// Reads the next frame as a look (see frame_look), converting nothing;
	// ReadFrames of the same frame next costs no decoding. B_NOT_SUPPORTED
	// where a picture's brightness is not stored apart: read it as pixels.
	status_t ReadLook(frame_look* look);

private:
	friend class BMediaFile;

	BMediaTrack(const char* path, int32 stream, const media_format& encoded,
		const PictureOrientation& orientation);
	~BMediaTrack();

	media_format fEncoded;
	media_format fDecoded;
	std::unique_ptr<TrackDecoder> fDecoder;
	status_t fInitStatus;
};
