// Reading key frames alone: only key packets are given to the decoder, and
// the packets between them are read past without being decoded. Key frames
// taken in order are decoded as one run, the next key packets given ahead,
// so that the decoder's threads work on several at once; a key frame that
// does not come out of such a run is decoded again from its packet alone,
// drained. The decoder's own skipping (skip_frame) is not used: FFmpeg's
// H.264 decoder, told to skip the pictures between the key pictures of open
// groups of pictures, drops key pictures and stamps the others with one
// timestamp.

#include "TrackDecoder.h"

#include <algorithm>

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
	// Key frames in order are a long run of pictures.
	if (only) {
		status = UseThreads(Threads().ForRun());
		if (status != B_OK)
			return status;
	}
	fKeyFramesOnly = only;
	fKeyPacketRead = -1;
	fKeyRunFed = -1;
	fKeyRunShown = -1;
	return B_OK;
}

status_t TrackDecoder::PositionAtKeyPacket(int32 packet)
{
	// Reading on from the key packet before costs no decoding and no seek;
	// anything else seeks.
	status_t status = B_ERROR;
	if (fKeyPacketRead >= 0 && fKeyPacketRead < packet && !fReader.Ended())
		status = fSeeker.ReadOnTo(packet);
	if (status != B_OK) {
		status = StartRunAt(packet);
		if (status == B_OK && fIndex.PacketForTimestamp(fReader.Packet()->pts) != packet)
			status = fSeeker.ReadOnTo(packet);
	}
	if (status != B_OK) {
		fKeyPacketRead = -1;
		return status == B_LAST_BUFFER_ERROR || status == B_ERROR ? B_MEDIA_DECODE_FAILED
			: status;
	}
	fKeyPacketRead = packet;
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
	fRunValid = false;
	fNextFrame = target + 1;

	// The picture delivered as the target, in the pump.
	status_t converted = B_OK;
	auto deliver = [&](const AVFrame* picture) {
		converted = fConverter.Convert(picture, static_cast<uint8*>(buffer), width, height,
			bytesPerRow);
		if (header)
			DescribePicture(header, target, height, bytesPerRow);
		RecordFacts(target);
	};

	// On in the run while the key packet is ahead of every picture shown.
	status_t status = B_OK;
	if (fKeyRunFed < 0 || packet <= fKeyRunShown || fPump.Ended()) {
		fPump.Flush();
		fKeyRunShown = -1;
		status = PositionAtKeyPacket(packet);
		fKeyRunFed = status == B_OK ? packet : -1;
	} else if (packet > fKeyRunFed) {
		// Past the key packets between: read, not decoded.
		if (fReader.Pending())
			fReader.Drop();
		status = PositionAtKeyPacket(packet);
		fKeyRunFed = status == B_OK ? packet : -1;
	}
	if (status != B_OK)
		return status;
	// Ahead of the target, the key packets that follow it.
	auto more = [&]() {
		while (!fReader.Ended() && fReader.Next() == B_OK) {
			int32 at = fIndex.PacketForTimestamp(fReader.Packet()->pts);
			if (at > fKeyRunFed && fIndex.PacketAt(at).key) {
				fKeyPacketRead = at;
				fKeyRunFed = at;
				return true;
			}
			fReader.Drop();
		}
		return false;
	};
	for (;;) {
		status = fPump.NextPictureOf(fReader, more);
		if (status == B_NO_MEMORY) {
			fKeyRunFed = -1;
			return status;
		}
		if (status != B_OK)
			break;
		AVFrame* picture = fPump.Picture();
		int64 pts = DecoderPump::Timestamp(picture);
		if (pts == timestamp) {
			deliver(picture);
			av_frame_unref(picture);
			fKeyRunShown = packet;
			return converted;
		}
		av_frame_unref(picture);
		int32 shown = pts == PacketIndex::kNoTimestamp ? -1 : fIndex.PacketForTimestamp(pts);
		if (shown > packet)
			break;
		fKeyRunShown = std::max(fKeyRunShown, shown);
	}

	// Not shown by the run: from its packet alone.
	fPump.Flush();
	fKeyRunFed = -1;
	fKeyRunShown = -1;
	fKeyPacketRead = -1;
	status = PositionAtKeyPacket(packet);
	if (status != B_OK)
		return status;
	bool found = false;
	status_t decoded = fPump.DecodeAlone(fReader, [&](const AVFrame& picture) {
		if (found || DecoderPump::Timestamp(&picture) != timestamp)
			return;
		found = true;
		deliver(&picture);
	});
	fKeyPacketRead = -1;
	if (decoded == B_NO_MEMORY && !found)
		return B_NO_MEMORY;
	if (!found)
		return B_MEDIA_DECODE_FAILED;
	return converted;
}
