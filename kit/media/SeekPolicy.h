#pragma once
// Where a run of decoding starts, over the packet index: the demuxer moved
// to a key packet so that decoding from there reaches the frame. By
// timestamp where the stream has them, trying further key packets back
// when the demuxer lands past the one wanted; by byte position where
// pictures are only counted. When neither gets there, decoding starts at the
// start of the stream.

#include <vector>

#include <SupportDefs.h>

class PacketIndex;
class PacketReader;

class SeekPolicy {
public:
	SeekPolicy(const PacketIndex& index, PacketReader& reader) : fIndex(index), fReader(reader) {}

	// Where pictures are only counted: packets are found again by their
	// byte position. *unique: every packet has one of its own.
	status_t IndexPositions(bool* unique);

	// Moves the reader onto key packet key, or a key packet before it, read
	// and not yet decoded; *landed: which one, -1 when decoding must start
	// at the start of the stream instead.
	status_t SeekToKey(int32 key, int32* landed);
	// The same by byte position, onto key itself or not at all (-1).
	status_t SeekToPosition(int32 key, int32* landed);

	// Reads on from the packet at hand to the one of the given ordinal;
	// fails when the stream passes it.
	status_t ReadOnTo(int32 ordinal);

private:
	int32 PacketAtPosition(int64 position) const;

	const PacketIndex& fIndex;
	PacketReader& fReader;
	std::vector<int32> fByPosition;      // packet ordinals by byte position
};
