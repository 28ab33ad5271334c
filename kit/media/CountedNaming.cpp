#include "CountedNaming.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "DecoderPump.h"

status_t CountedNaming::Init(bool learning)
{
	try {
		fFrameOfPacket.assign(size_t(fIndex.CountPackets()), -1);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	fLearning = learning;
	return B_OK;
}

void CountedNaming::EndRun()
{
	fRunKey = -1;
	fAimKey = -1;
	fFirstShown = 0;
	fLastOrdinalFed = -1;
}

void CountedNaming::StartFromTheTop()
{
	fCountFromTop = 0;
	fRunKey = -1;
}

void CountedNaming::StartAt(int32 landed, int32 aim)
{
	fRunKey = landed;
	fAimKey = aim;
	fFirstShown = fFrameOfPacket[size_t(landed)];
}

void CountedNaming::Offered(int32 ordinal)
{
	fLastOrdinalFed = std::max(fLastOrdinalFed, ordinal);
}

int64 CountedNaming::Name(const AVFrame& picture)
{
	int64 ordinal = DecoderPump::OrdinalOf(&picture);
	bool tagged = ordinal >= 0 && ordinal < int64(fFrameOfPacket.size());
	if (fRunKey >= 0) {
		int64 number = tagged ? fFrameOfPacket[size_t(ordinal)] : -1;
		// Shown before the key packet the run started at, or beyond what
		// was learned: not to be named.
		return number < fFirstShown ? -1 : number;
	}
	int64 number = fCountFromTop++;
	if (fLearning) {
		int64 learned = tagged ? fFrameOfPacket[size_t(ordinal)] : -1;
		if (!tagged || (learned >= 0 && learned != number)
			|| (learned < 0 && number != int64(fPacketOfFrame.size()))) {
			// Pictures that do not map one to one onto packets cannot be
			// found again by their packet.
			fLearning = false;
		} else if (learned < 0) {
			try {
				fPacketOfFrame.push_back(int32(ordinal));
				fFrameOfPacket[size_t(ordinal)] = number;
			} catch (const std::bad_alloc&) {
				fLearning = false;
			}
		}
	}
	return number;
}

bool CountedNaming::Reaches(int64 frame) const
{
	// From the start every frame comes in turn; from a learned key only the
	// frames learned. A learned key packet not yet given to the decoder is
	// the shorter way.
	if (fRunKey >= 0 && !(frame >= fFirstShown && frame < int64(fPacketOfFrame.size())))
		return false;
	return LearnedKeyFor(frame, INT32_MAX) <= std::max(fLastOrdinalFed, fAimKey);
}

int64 CountedNaming::PicturesToReach(int64 frame) const
{
	int32 learned = LearnedKeyFor(frame, INT32_MAX);
	if (learned <= 0)
		return -1;
	return frame - fFrameOfPacket[size_t(learned)] + 1;
}

int32 CountedNaming::KeyFor(int64 frame, int32 limit) const
{
	int32 learned = LearnedKeyFor(frame, limit);
	return learned > 0 ? learned : -1;
}

int32 CountedNaming::LearnedKeyFor(int64 frame, int32 limit) const
{
	if (!fLearning || frame < 0 || frame >= int64(fPacketOfFrame.size()))
		return -1;
	int32 bound = std::min(limit - 1, fPacketOfFrame[size_t(frame)]);
	for (int32 key = fIndex.KeyBefore(bound + 1); key > 0; key = fIndex.KeyBefore(key)) {
		int64 shown = fFrameOfPacket[size_t(key)];
		if (shown >= 0 && shown <= frame)
			return key;
	}
	return -1;
}
