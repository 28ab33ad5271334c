#pragma once
// Naming pictures by counting them, for streams whose timestamps do not tell
// the frames apart: from the start of the stream the n-th picture out of the
// decoder is frame n. Each packet goes to the decoder tagged with its
// ordinal, and each run from the start notes which packet each frame came
// from: later runs can then start at a key packet and still name their
// pictures, as far as what was learned goes.

#include <vector>

#include "PacketIndex.h"
#include "PictureNaming.h"

class CountedNaming : public PictureNaming {
public:
	explicit CountedNaming(const PacketIndex& index) : fIndex(index) {}

	// learning: each packet can be found again (by its byte position), so
	// that what runs from the start teach can be used.
	status_t Init(bool learning);

	void EndRun() override;
	void StartFromTheTop() override;
	void StartAt(int32 landed, int32 aim) override;
	void Offered(int32 ordinal) override;
	int64 Name(const AVFrame& picture) override;
	bool Reaches(int64 frame) const override;
	int64 PicturesToReach(int64 frame) const override;
	int32 KeyFor(int64 frame, int32 limit) const override;

private:
	// The last key packet, before ordinal limit, from which frame can be
	// reached with what runs from the start have taught; -1 when decoding
	// must start at the start.
	int32 LearnedKeyFor(int64 frame, int32 limit) const;

	const PacketIndex& fIndex;
	std::vector<int32> fPacketOfFrame;   // frames 0.. in order, as learned
	std::vector<int64> fFrameOfPacket;   // by packet ordinal; -1 not learned
	bool fLearning = false;              // what was learned can be trusted
	int64 fCountFromTop = 0;             // pictures since the start
	int32 fRunKey = -1;                  // key packet the run started at; -1 the very start
	int32 fAimKey = -1;
	int64 fFirstShown = 0;               // a run from a learned key: its first frame
	int32 fLastOrdinalFed = -1;          // newest packet given to the decoder in this run
};
