#pragma once
// Reads key frames alone, each found by its timestamp: only key packets are
// given to the decoder, and the packets between them are read past without
// being decoded. Key frames taken in order are decoded as one run, the next
// key packets given ahead, so that the decoder's threads work on several at
// once; a key frame that does not come out of such a run is decoded again
// from its packet alone, drained. The decoder's own skipping (skip_frame) is
// not used: FFmpeg's H.264 decoder, told to skip the pictures between the
// key pictures of open groups of pictures, drops key pictures and stamps the
// others with one timestamp.
//
// It works the track's reader, seek policy and pump, which no one else uses
// while it reads: a run of the track's own in between ends with Reset.

#include <functional>

#include <SupportDefs.h>

struct AVFrame;
class DecoderPump;
class PacketIndex;
class PacketReader;
class SeekPolicy;

class KeyFrameReader {
public:
	// index holds timestamps: a key frame is found by its own.
	KeyFrameReader(const PacketIndex& index, PacketReader& reader, SeekPolicy& seeker,
		DecoderPump& pump)
		: fIndex(index), fReader(reader), fSeeker(seeker), fPump(pump)
	{
	}

	KeyFrameReader(const KeyFrameReader&) = delete;
	KeyFrameReader& operator=(const KeyFrameReader&) = delete;

	// Forgets where the demuxer and the run stand.
	void Reset();

	// Whether frame comes from a key packet, which is what Read reads.
	bool IsKeyFrame(int64 frame) const { return KeyPacketOf(frame) >= 0; }
	// Decodes key frame frame and hands its picture, the pump's, to take
	// (once). B_MEDIA_DECODE_FAILED for a frame that is no key frame, or
	// whose picture does not come out; B_NO_MEMORY when the decoder ran out.
	status_t Read(int64 frame, const std::function<void(const AVFrame&)>& take);

private:
	// The key packet that frame is shown from; -1 none.
	int32 KeyPacketOf(int64 frame) const;
	// Leaves the reader at key packet packet, at hand.
	status_t PositionAt(int32 packet);
	// Moves the demuxer to key packet packet, or one before it where it
	// lands, with the decoder flushed; a key packet of the start rewinds.
	status_t SeekTo(int32 packet);
	// The next key packet after the last one fed, at hand; false at the end.
	bool FeedNextKey();

	const PacketIndex& fIndex;
	PacketReader& fReader;
	SeekPolicy& fSeeker;
	DecoderPump& fPump;

	int32 fPacketRead = -1;     // key packet the demuxer stands after; -1 unknown
	int32 fRunFed = -1;         // last key packet read into the run; -1 none
	int32 fRunShown = -1;       // key packet of the last picture the run showed
};
