#pragma once
// Naming pictures by their timestamps, where every shown packet has one of
// its own: a picture is the frame shown at its timestamp, wherever decoding
// started, unless it is shown before the key packet decoding started at
// (then it was built from references the decoder never saw).

#include "PacketIndex.h"
#include "PictureNaming.h"

class TimestampNaming : public PictureNaming {
public:
	explicit TimestampNaming(const PacketIndex& index) : fIndex(index) {}

	void EndRun() override;
	void StartFromTheTop() override {}
	void StartAt(int32 landed, int32 aim) override;
	void Fed(const AVPacket& packet) override;
	int64 Name(const AVFrame& picture) override;
	bool Reaches(int64 frame) const override;
	int64 PicturesToReach(int64 frame) const override;
	int32 KeyFor(int64 frame, int32 limit) const override;

private:
	const PacketIndex& fIndex;
	int64 fThreshold = PacketIndex::kNoTimestamp; // pictures shown earlier lack references
	int32 fAimKey = -1;            // key packet the run was meant to start at
	int32 fLastKeyFed = -1;        // newest key packet given to the decoder
};
