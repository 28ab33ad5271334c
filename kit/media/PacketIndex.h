#pragma once
// The index of one video stream, built from its packets before anything is
// decoded: each packet's timestamps, byte position and key flag, in decode
// order, and the frames in presentation order.
//
// Where every shown packet carries a timestamp of its own, frame n is the
// packet with the n-th smallest presentation time, and decoded pictures are
// recognised by their timestamps wherever decoding starts. Where timestamps
// are missing or repeat, pictures can only be counted from the start of the
// stream, and the index says so (HasTimestamps() false).

#include <vector>

#include <SupportDefs.h>

struct IndexedPacket {
	int64 pts;
	int64 dts;
	int64 position;
	bool key;
	bool discard;   // decoded for its references only, never shown
};

class PacketIndex {
public:
	static constexpr int64 kNoTimestamp = INT64_MIN;

	// later - earlier, when both are timestamps and the difference fits:
	// damaged files carry timestamps anywhere in the 64-bit range.
	static bool Difference(int64 later, int64 earlier, int64* difference);

	void Clear();
	status_t Add(const IndexedPacket& packet);
	// Orders the frames; call once all packets are in. reorders: the codec
	// shows pictures in another order than it decodes them, so that
	// presentation times equal to the decode times (an MP4 without
	// composition offsets) do not tell the order.
	status_t Finish(bool reorders);

	bool HasTimestamps() const { return fHasTimestamps; }
	int64 CountFrames() const { return fFrameCount; }
	int32 CountPackets() const { return int32(fPackets.size()); }
	const IndexedPacket& PacketAt(int32 ordinal) const { return fPackets[size_t(ordinal)]; }

	// With timestamps only.
	int64 FrameTimestamp(int64 frame) const;
	int64 FrameForTimestamp(int64 pts) const;      // -1 when no frame has it
	int32 PacketForTimestamp(int64 pts) const;     // -1 when no packet has it
	int32 PacketOfFrame(int64 frame) const;        // -1 outside the frames

	// The key packet to start decoding from for frame: the last one, in decode
	// order, that comes before ordinal limit, no later than the frame's own
	// packet and shown no later than the frame. -1 when there is none, and
	// decoding must start at the very start of the stream.
	int32 KeyPacketFor(int64 frame, int32 limit) const;

	// Without timestamps, where frames are the packets shown in decode
	// order: the frame of packet ordinal, -1 when it is none.
	int64 FrameOfPacket(int32 ordinal) const;

	// The last key packet before ordinal, -1 when there is none.
	int32 KeyBefore(int32 ordinal) const;

	// The first picture a decoder delivers from the start of the stream shows
	// at pts: packets shown before it never become frames.
	void DropFramesBefore(int64 pts);

	// The first frame shown at pts or later; CountFrames() when none is.
	int64 FirstFrameFrom(int64 pts) const;
	// The frames whose packets come at ordinal from or later in decode order,
	// wherever they are shown: those of a key packet's GOP include its leading
	// pictures, shown before it.
	int64 CountFramesFrom(int32 from) const;
	// Of the frames whose packets come at ordinal from or later, keeps those
	// in shown (ascending numbers) alone: the others never come out of the
	// decoder.
	void KeepShownFrames(int32 from, const std::vector<int64>& shown);

	// Presentation time of the last frame plus its duration estimate.
	int64 EndTimestamp() const;

private:
	std::vector<IndexedPacket> fPackets;     // decode order
	std::vector<int32> fFrames;              // packet ordinals in presentation order
	std::vector<int32> fByTimestamp;         // every packet with a timestamp, by pts
	std::vector<int32> fKeys;                // key packet ordinals, in decode order
	int64 fFrameCount = 0;
	bool fHasTimestamps = false;
};
