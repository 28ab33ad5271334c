#pragma once
// --raw: each frame taken as its rows on standard output, one after the
// other, and with --manifest where each starts and its digest.

#include <cstdio>

#include "FrameSink.h"

struct ManifestRecord;

class RawFrames : public FrameSink {
public:
	RawFrames(const Run& run, FILE* output);

	int Write(int64 frame) override;

private:
	// What the manifest says of the frame just decoded.
	ManifestRecord RecordFor(int64 frame) const;

	FILE* fOutput;
	int64 fOffset = 0;
};
