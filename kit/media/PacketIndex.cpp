/*
 * Stores packets in decode order and, in Finish, derives lists of ordinals into them, which most
 * lookups search by bisection. The frame list ascends by pts when fHasTimestamps is true and by
 * ordinal when it is false, and searches of it depend on one of those two orders. DropFramesBefore
 * and KeepShownFrames shorten that list afterwards, so frame numbers obtained earlier may no
 * longer hold.
 */
#include "PacketIndex.h"

#include <algorithm>
#include <new>

bool PacketIndex::Difference(int64 later, int64 earlier, int64* difference)
{
	if (later == kNoTimestamp || earlier == kNoTimestamp)
		return false;
	return !__builtin_sub_overflow(later, earlier, difference);
}

void PacketIndex::Clear()
{
	fPackets.clear();
	fFrames.clear();
	fByTimestamp.clear();
	fKeys.clear();
	fFrameCount = 0;
	fHasTimestamps = false;
}

status_t PacketIndex::Add(const IndexedPacket& packet)
{
	if (fPackets.size() >= size_t(INT32_MAX))
		return B_NO_MEMORY;
	try {
		fPackets.push_back(packet);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	return B_OK;
}

status_t PacketIndex::Finish(bool reorders)
{
	// fPackets stays as it is, so a second call rebuilds everything, including frames dropped
	// since the first.
	fFrames.clear();
	fByTimestamp.clear();
	fKeys.clear();
	try {
		bool timestamps = true;
		for (int32 i = 0; i < int32(fPackets.size()); i++) {
			const IndexedPacket& packet = fPackets[size_t(i)];
			if (packet.key)
				fKeys.push_back(i);
			// Discarded packets are listed here too, so a pts shared by a hidden and a shown
			// packet also counts as a repeat below.
			if (packet.pts != kNoTimestamp)
				fByTimestamp.push_back(i);
			if (packet.discard)
				continue;
			fFrames.push_back(i);
			if (packet.pts == kNoTimestamp)
				timestamps = false;
		}
		auto byPts = [this](int32 a, int32 b) {
			return fPackets[size_t(a)].pts < fPackets[size_t(b)].pts;
		};
		std::stable_sort(fByTimestamp.begin(), fByTimestamp.end(), byPts);
		for (size_t i = 1; timestamps && i < fByTimestamp.size(); i++) {
			if (fPackets[size_t(fByTimestamp[i])].pts == fPackets[size_t(fByTimestamp[i - 1])].pts)
				timestamps = false;
		}
		if (timestamps && reorders) {
			bool decodeTimes = true;
			for (const IndexedPacket& packet : fPackets) {
				if (packet.pts != packet.dts)
					decodeTimes = false;
			}
			timestamps = !decodeTimes;
		}
		fHasTimestamps = timestamps;
		if (timestamps)
			std::sort(fFrames.begin(), fFrames.end(), byPts);
	} catch (const std::bad_alloc&) {
		// The packets go as well: after a failure they must all be added again.
		Clear();
		return B_NO_MEMORY;
	}
	fFrameCount = int64(fFrames.size());
	return B_OK;
}

int64 PacketIndex::FrameTimestamp(int64 frame) const
{
	if (frame < 0 || frame >= fFrameCount)
		return kNoTimestamp;
	return fPackets[size_t(fFrames[size_t(frame)])].pts;
}

int64 PacketIndex::FrameForTimestamp(int64 pts) const
{
	if (!fHasTimestamps)
		return -1;
	auto found = std::lower_bound(fFrames.begin(), fFrames.end(), pts,
		[this](int32 ordinal, int64 value) { return fPackets[size_t(ordinal)].pts < value; });
	if (found == fFrames.end() || fPackets[size_t(*found)].pts != pts)
		return -1;
	return int64(found - fFrames.begin());
}

int32 PacketIndex::PacketForTimestamp(int64 pts) const
{
	if (pts == kNoTimestamp)
		return -1;
	auto found = std::lower_bound(fByTimestamp.begin(), fByTimestamp.end(), pts,
		[this](int32 ordinal, int64 value) { return fPackets[size_t(ordinal)].pts < value; });
	if (found == fByTimestamp.end() || fPackets[size_t(*found)].pts != pts)
		return -1;
	return *found;
}

int32 PacketIndex::PacketOfFrame(int64 frame) const
{
	if (!fHasTimestamps || frame < 0 || frame >= fFrameCount)
		return -1;
	return fFrames[size_t(frame)];
}

int32 PacketIndex::KeyPacketFor(int64 frame, int32 limit) const
{
	if (!fHasTimestamps || frame < 0 || frame >= fFrameCount)
		return -1;
	int32 own = fFrames[size_t(frame)];
	int64 pts = fPackets[size_t(own)].pts;
	// The frame's own packet may itself be the key. With limit 10 and own 7 the bound is 7; with
	// limit 5 it is 4.
	int32 bound = std::min(limit - 1, own);
	auto last = std::upper_bound(fKeys.begin(), fKeys.end(), bound);
	// A key packet shown after the frame is passed over: for a leading picture at ordinal 12 with
	// pts 360, key 10 with pts 400 is skipped and key 0 with pts 0 is returned.
	while (last != fKeys.begin()) {
		--last;
		if (fPackets[size_t(*last)].pts <= pts)
			return *last;
	}
	return -1;
}

int64 PacketIndex::FrameOfPacket(int32 ordinal) const
{
	if (fHasTimestamps)
		return -1;
	auto found = std::lower_bound(fFrames.begin(), fFrames.end(), ordinal);
	if (found == fFrames.end() || *found != ordinal)
		return -1;
	return int64(found - fFrames.begin());
}

int32 PacketIndex::KeyBefore(int32 ordinal) const
{
	// A key packet at ordinal itself does not count: with keys 0 and 30, ordinal 30 gives 0 and 31
	// gives 30.
	auto found = std::lower_bound(fKeys.begin(), fKeys.end(), ordinal);
	if (found == fKeys.begin())
		return -1;
	return *(found - 1);
}

void PacketIndex::DropFramesBefore(int64 pts)
{
	if (!fHasTimestamps)
		return;
	auto first = std::lower_bound(fFrames.begin(), fFrames.end(), pts,
		[this](int32 ordinal, int64 value) { return fPackets[size_t(ordinal)].pts < value; });
	// Packets and keys remain, so decoding can still start at a packet whose frame is gone.
	fFrames.erase(fFrames.begin(), first);
	fFrameCount = int64(fFrames.size());
}

int64 PacketIndex::FirstFrameFrom(int64 pts) const
{
	auto found = std::lower_bound(fFrames.begin(), fFrames.end(), pts,
		[this](int32 ordinal, int64 value) { return fPackets[size_t(ordinal)].pts < value; });
	return int64(found - fFrames.begin());
}

int64 PacketIndex::CountFramesFrom(int32 from) const
{
	return int64(std::count_if(fFrames.begin(), fFrames.end(),
		[from](int32 ordinal) { return ordinal >= from; }));
}

void PacketIndex::KeepShownFrames(int32 from, const std::vector<int64>& shown)
{
	size_t kept = 0;
	auto next = shown.begin();
	// The list is compacted in place; kept never passes frame, so no unread entry is overwritten.
	// With from 2 and shown holding 1, packets 0, 3, 1, 2 become 0, 3, 1.
	for (size_t frame = 0; frame < fFrames.size(); frame++) {
		bool keep = fFrames[frame] < from;
		if (!keep) {
			next = std::lower_bound(next, shown.end(), int64(frame));
			keep = next != shown.end() && *next == int64(frame);
		}
		if (keep)
			fFrames[kept++] = fFrames[frame];
	}
	fFrames.resize(kept);
	fFrameCount = int64(kept);
}

int64 PacketIndex::EndTimestamp() const
{
	if (!fHasTimestamps || fFrames.empty())
		return kNoTimestamp;
	int64 last = fPackets[size_t(fFrames.back())].pts;
	int64 span = 0;
	if (fFrames.size() < 2 || !Difference(last, fPackets[size_t(fFrames.front())].pts, &span))
		return last;
	int64 end = 0;
	// The estimate is the mean gap between frames: at 0, 40 and 80 it is 80 / 2 = 40, giving 120.
	if (__builtin_add_overflow(last, span / int64(fFrames.size() - 1), &end))
		return last;
	return end;
}
