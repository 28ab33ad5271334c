/*
 * Turns picture timestamps into frame numbers through the packet index, and tracks which key
 * packets the run covers. StartAt sets the lower bound and the aim, and Fed raises the newest key
 * packet. EndRun clears all three between runs.
 */
#include "TimestampNaming.h"

#include <algorithm>
#include <cstdint>

#include "DecoderPump.h"
#include "Libav.h"

void TimestampNaming::EndRun()
{
	fThreshold = PacketIndex::kNoTimestamp;
	fAimKey = -1;
	fLastKeyFed = -1;
}

void TimestampNaming::StartAt(int32 landed, int32 aim)
{
	fThreshold = fIndex.PacketAt(landed).pts;
	fAimKey = aim;
}

void TimestampNaming::Fed(const AVPacket& packet)
{
	if (packet.flags & AV_PKT_FLAG_KEY)
		fLastKeyFed = std::max(fLastKeyFed, fIndex.PacketForTimestamp(packet.pts));
}

int64 TimestampNaming::Name(const AVFrame& picture)
{
	int64 pts = DecoderPump::Timestamp(&picture);
	if (pts == PacketIndex::kNoTimestamp
		|| (fThreshold != PacketIndex::kNoTimestamp && pts < fThreshold))
		return -1;
	return fIndex.FrameForTimestamp(pts);
}

bool TimestampNaming::Reaches(int64 frame) const
{
	// With aim 40 and key packet 80 fed, a frame decoded from 80 is reachable, one from 120 is
	// not.
	return fIndex.KeyPacketFor(frame, INT32_MAX) <= std::max(fLastKeyFed, fAimKey);
}

int64 TimestampNaming::PicturesToReach(int64 frame) const
{
	int32 key = fIndex.KeyPacketFor(frame, INT32_MAX);
	if (key < 0 || fIndex.KeyBefore(key) < 0)
		return -1;
	// Counts both ends: first frame 100, wanted 104, gives 5.
	return frame - fIndex.FirstFrameFrom(fIndex.PacketAt(key).pts) + 1;
}

int32 TimestampNaming::KeyFor(int64 frame, int32 limit) const
{
	return fIndex.KeyPacketFor(frame, limit);
}
