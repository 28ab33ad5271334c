#include "SeekPolicy.h"

#include <algorithm>
#include <new>

#include "Libav.h"
#include "PacketIndex.h"
#include "PacketReader.h"

namespace {

// How far back to look for the key packet a seek really landed on before
// starting from the top instead.
constexpr int kSeekAttempts = 4;

} // namespace

status_t SeekPolicy::IndexPositions(bool* unique)
{
	fByPosition.clear();
	try {
		for (int32 i = 0; i < fIndex.CountPackets(); i++) {
			if (fIndex.PacketAt(i).position >= 0)
				fByPosition.push_back(i);
		}
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	std::sort(fByPosition.begin(), fByPosition.end(), [this](int32 a, int32 b) {
		return fIndex.PacketAt(a).position < fIndex.PacketAt(b).position;
	});
	*unique = fByPosition.size() == size_t(fIndex.CountPackets());
	for (size_t i = 1; *unique && i < fByPosition.size(); i++) {
		if (fIndex.PacketAt(fByPosition[i]).position
			== fIndex.PacketAt(fByPosition[i - 1]).position)
			*unique = false;
	}
	return B_OK;
}

status_t SeekPolicy::ReadOnTo(int32 ordinal)
{
	for (;;) {
		status_t status = fReader.Next();
		if (status != B_OK)
			return status;
		int32 at = fIndex.PacketForTimestamp(fReader.Packet()->pts);
		if (at == ordinal)
			return B_OK;
		if (at > ordinal)
			return B_ERROR;
	}
}

status_t SeekPolicy::SeekToKey(int32 key, int32* landedAt)
{
	constexpr int64 kNone = PacketIndex::kNoTimestamp;
	*landedAt = -1;
	int32 aim = key;
	for (int attempt = 0; attempt < kSeekAttempts && aim >= 0; attempt++) {
		const IndexedPacket& packet = fIndex.PacketAt(aim);
		// Demuxers seek by presentation time (Matroska) or by a clock of their
		// own, the decode time shifted by an edit list (mp4): the key packet's
		// presentation time lands on it in both. Its decode time, earlier, is
		// the second try, for a demuxer that lands past the packet.
		const int64 tries[2] = {packet.pts,
			packet.dts != kNone && (packet.pts == kNone || packet.dts < packet.pts)
				? packet.dts : kNone};
		int64 early = kNone;
		bool cannotSeek = false;
		for (int64 timestamp : tries) {
			if (timestamp == kNone)
				continue;
			status_t status = fReader.SeekTo(timestamp);
			if (status == B_LAST_BUFFER_ERROR || status == B_MEDIA_CANNOT_SEEK) {
				cannotSeek = true;
				break;
			}
			if (status != B_OK)
				return status;
			// Only a landing on the key packet or before it decodes the frame.
			int32 landed = fIndex.PacketForTimestamp(fReader.Packet()->pts);
			if (landed == aim) {
				*landedAt = landed;
				return B_OK;
			}
			if (landed >= 0 && landed < aim) {
				// Early: reading on to the key packet costs no decoding.
				if (ReadOnTo(aim) == B_OK) {
					*landedAt = aim;
					return B_OK;
				}
				early = timestamp;
				break;
			}
		}
		if (early != kNone) {
			// Where reading on fails, the early landing serves.
			status_t status = fReader.SeekTo(early);
			if (status == B_LAST_BUFFER_ERROR || status == B_MEDIA_CANNOT_SEEK)
				break;
			if (status != B_OK)
				return status;
			int32 landed = fIndex.PacketForTimestamp(fReader.Packet()->pts);
			if (landed >= 0 && landed <= key) {
				*landedAt = landed;
				return B_OK;
			}
		}
		if (cannotSeek)
			break;
		aim = fIndex.KeyBefore(aim);
	}
	return B_OK;
}

int32 SeekPolicy::PacketAtPosition(int64 position) const
{
	auto found = std::lower_bound(fByPosition.begin(), fByPosition.end(), position,
		[this](int32 ordinal, int64 value) { return fIndex.PacketAt(ordinal).position < value; });
	if (found == fByPosition.end() || fIndex.PacketAt(*found).position != position)
		return -1;
	return *found;
}

status_t SeekPolicy::SeekToPosition(int32 key, int32* landedAt)
{
	*landedAt = -1;
	const IndexedPacket& packet = fIndex.PacketAt(key);
	int64 timestamp = packet.dts != PacketIndex::kNoTimestamp ? packet.dts : packet.pts;
	if (timestamp == PacketIndex::kNoTimestamp)
		return B_OK;
	status_t status = fReader.SeekTo(timestamp);
	if (status == B_LAST_BUFFER_ERROR || status == B_MEDIA_CANNOT_SEEK)
		return B_OK;
	if (status != B_OK)
		return status;
	int32 landed = PacketAtPosition(fReader.Packet()->pos);
	if (landed < 0 || landed > key)
		return B_OK;
	fReader.NumberFrom(landed);
	while (fReader.Ordinal() < key) {
		if (fReader.Next() != B_OK)
			return B_OK;
	}
	// The demuxer must be where the index says it is.
	if (PacketAtPosition(fReader.Packet()->pos) != key)
		return B_OK;
	*landedAt = key;
	return B_OK;
}
