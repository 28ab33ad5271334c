// Reading key frames alone: each key packet is given to the decoder by
// itself and drained, so that a run over the key frames of a long movie
// decodes one picture per key frame and reads the packets between them
// without decoding them. The decoder's own skipping (skip_frame) is not
// used: FFmpeg's H.264 decoder, told to skip the pictures between the key
// pictures of open groups of pictures, drops key pictures and stamps the
// others with one timestamp.

#include "TrackDecoder.h"

#include "Libav.h"

status_t TrackDecoder::SetKeyFramesOnly(bool only)
{
	status_t status = Prepare();
	if (status != B_OK)
		return status;
	if (fDecoderStatus != B_OK)
		return fDecoderStatus;
	// A key frame is found by its timestamp; where pictures can only be
	// counted from the start, every one must come out.
	if (only && !fIndex.HasTimestamps())
		return B_NOT_SUPPORTED;
	if (only != fKeyFramesOnly)
		ResetRun();
	// Each key packet decoded by itself is one picture: slice threads alone.
	if (only) {
		status = UseThreads(Threads().ForPictures(1));
		if (status != B_OK)
			return status;
	}
	fKeyFramesOnly = only;
	fKeyPacketRead = -1;
	return B_OK;
}

status_t TrackDecoder::ReadKeyFrame(void* buffer, uint32 width, uint32 height,
	uint32 bytesPerRow, media_header* header)
{
	int64 target = fNextFrame;
	int64 timestamp = fIndex.FrameTimestamp(target);
	int32 packet = timestamp == PacketIndex::kNoTimestamp ? -1
		: fIndex.PacketForTimestamp(timestamp);
	if (packet < 0 || !fIndex.PacketAt(packet).key)
		return B_MEDIA_DECODE_FAILED;

	// To the key packet: reading on from the one before costs no decoding
	// and no seek; anything else seeks.
	status_t status = B_ERROR;
	if (fKeyPacketRead >= 0 && fKeyPacketRead < packet && !fReader.Ended())
		status = fSeeker.ReadOnTo(packet);
	if (status != B_OK) {
		status = StartRunAt(packet);
		if (status == B_OK && fIndex.PacketForTimestamp(fReader.Packet()->pts) != packet)
			status = fSeeker.ReadOnTo(packet);
		if (status != B_OK) {
			fKeyPacketRead = -1;
			return status == B_LAST_BUFFER_ERROR || status == B_ERROR
				? B_MEDIA_DECODE_FAILED : status;
		}
	}
	fKeyPacketRead = packet;
	fRunValid = false;

	bool found = false;
	status_t decoded = fPump.DecodeAlone(fReader, [&](const AVFrame& picture) {
		if (found || DecoderPump::Timestamp(&picture) != timestamp)
			return;
		found = true;
		status = fConverter.Convert(&picture, static_cast<uint8*>(buffer), width, height,
			bytesPerRow);
		if (header)
			DescribePicture(header, target, height, bytesPerRow);
		RecordFacts(target);
	});
	if (decoded == B_NO_MEMORY && !found)
		return B_NO_MEMORY;
	fNextFrame = target + 1;
	if (!found)
		return B_MEDIA_DECODE_FAILED;
	return status;
}
