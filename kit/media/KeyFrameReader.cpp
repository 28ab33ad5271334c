/*
 * Delivers the pictures of key frames by decoding key packets alone, leaving out the packets
 * between. Read maps a frame to its key packet and keeps one decoder run going across calls, so
 * that ascending requests find pictures already in flight. fRunFed is the last packet given to
 * that run, and fRunShown the furthest one whose picture came out. When the run fails to show a
 * frame, its packet is decoded by itself.
 */
#include "KeyFrameReader.h"

#include <algorithm>

#include "DecoderPump.h"
#include "Libav.h"
#include "PacketIndex.h"
#include "PacketReader.h"
#include "SeekPolicy.h"

void KeyFrameReader::Reset()
{
	// The decoder is left as it is; with fRunFed at -1 the next Read flushes it and positions
	// anew.
	fPacketRead = -1;
	fRunFed = -1;
	fRunShown = -1;
}

int32 KeyFrameReader::KeyPacketOf(int64 frame) const
{
	int64 timestamp = fIndex.FrameTimestamp(frame);
	int32 packet = timestamp == PacketIndex::kNoTimestamp ? -1
		: fIndex.PacketForTimestamp(timestamp);
	return packet >= 0 && fIndex.PacketAt(packet).key ? packet : -1;
}

status_t KeyFrameReader::SeekTo(int32 packet)
{
	fReader.Reset();
	fPump.Flush();
	int32 landed = -1;
	status_t status = fSeeker.SeekToKey(packet, &landed);
	if (status != B_OK || landed >= 0)
		return status;
	// The seek succeeded without telling where it landed, so reading starts again from the
	// stream's beginning.
	fReader.Reset();
	fPump.Flush();
	return fReader.Rewind();
}

status_t KeyFrameReader::PositionAt(int32 packet)
{
	// Reading on from the key packet before costs no decoding and no seek;
	// anything else seeks.
	status_t status = B_ERROR;
	if (fPacketRead >= 0 && fPacketRead < packet && !fReader.Ended())
		status = fSeeker.ReadOnTo(packet);
	if (status != B_OK) {
		status = SeekTo(packet);
		if (status == B_OK && fIndex.PacketForTimestamp(fReader.Packet()->pts) != packet)
			status = fSeeker.ReadOnTo(packet);
	}
	if (status != B_OK) {
		fPacketRead = -1;
		return status == B_LAST_BUFFER_ERROR || status == B_ERROR ? B_MEDIA_DECODE_FAILED
			: status;
	}
	fPacketRead = packet;
	return B_OK;
}

bool KeyFrameReader::FeedNextKey()
{
	while (!fReader.Ended() && fReader.Next() == B_OK) {
		int32 at = fIndex.PacketForTimestamp(fReader.Packet()->pts);
		// A timestamp without a packet gives -1, which fails the first test before PacketAt is
		// asked.
		if (at > fRunFed && fIndex.PacketAt(at).key) {
			fPacketRead = at;
			fRunFed = at;
			return true;
		}
		fReader.Drop();
	}
	return false;
}

status_t KeyFrameReader::Read(int64 frame, const std::function<void(const AVFrame&)>& take)
{
	int32 packet = KeyPacketOf(frame);
	if (packet < 0)
		return B_MEDIA_DECODE_FAILED;
	int64 timestamp = fIndex.FrameTimestamp(frame);

	// On in the run while the key packet is ahead of every picture shown.
	status_t status = B_OK;
	// With fRunShown 24 and fRunFed 72, packet 48 needs no positioning, 96 skips ahead, and 24
	// restarts the run.
	if (fRunFed < 0 || packet <= fRunShown || fPump.Ended()) {
		fPump.Flush();
		fRunShown = -1;
		status = PositionAt(packet);
		fRunFed = status == B_OK ? packet : -1;
	} else if (packet > fRunFed) {
		// Past the key packets between: read, not decoded.
		if (fReader.Pending())
			fReader.Drop();
		status = PositionAt(packet);
		fRunFed = status == B_OK ? packet : -1;
	}
	if (status != B_OK)
		return status;
	// Ahead of the target, the key packets that follow it.
	auto more = [this]() { return FeedNextKey(); };
	for (;;) {
		status = fPump.NextPictureOf(fReader, more);
		if (status == B_NO_MEMORY) {
			// Makes the next Read flush and seek.
			fRunFed = -1;
			return status;
		}
		if (status != B_OK)
			break;
		AVFrame* picture = fPump.Picture();
		int64 pts = DecoderPump::Timestamp(picture);
		if (pts == timestamp) {
			take(*picture);
			// The picture is released here, so take must copy or reference what it keeps.
			av_frame_unref(picture);
			fRunShown = packet;
			return B_OK;
		}
		av_frame_unref(picture);
		int32 shown = pts == PacketIndex::kNoTimestamp ? -1 : fIndex.PacketForTimestamp(pts);
		// A later picture is out already, so the wanted one is not waited for.
		if (shown > packet)
			break;
		fRunShown = std::max(fRunShown, shown);
	}

	// Not shown by the run: from its packet alone.
	fPump.Flush();
	Reset();
	status = PositionAt(packet);
	if (status != B_OK)
		return status;
	bool found = false;
	status_t decoded = fPump.DecodeAlone(fReader, [&](const AVFrame& picture) {
		if (found || DecoderPump::Timestamp(&picture) != timestamp)
			return;
		found = true;
		take(picture);
	});
	fPacketRead = -1;
	if (found)
		return B_OK;
	return decoded == B_NO_MEMORY ? B_NO_MEMORY : B_MEDIA_DECODE_FAILED;
}
