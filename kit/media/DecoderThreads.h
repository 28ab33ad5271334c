#pragma once
// How many threads a decoder runs, and of which kind, for the work it is
// given: many frame threads for a long run of pictures in order, no more
// than the pictures a seek must decode to reach its frame, and slice
// threads alone where one picture is wanted. Each frame thread holds a
// picture in flight, which a seek decodes through and which costs memory;
// slice threads hold none.

#include <cstddef>

#include <SupportDefs.h>

struct AVCodecContext;

struct DecoderThreads {
	int32 count = 1;          // 0: as many as the library sees processors for
	bool framesInFlight = false;

	bool operator==(const DecoderThreads&) const = default;
	void ApplyTo(AVCodecContext* codec) const;
};

class ThreadChoice {
public:
	// cores: the processors this process may run on; pictureBytes: what one
	// decoded picture takes (0 when not known); framesInFlight: false for a
	// decoder whose pictures must not depend on frame threads.
	ThreadChoice(int32 cores, size_t pictureBytes, bool framesInFlight = true);

	// Pictures decoded in order for as long as the reader goes on.
	DecoderThreads ForRun() const;
	// A run that must decode this many pictures to deliver its first frame.
	DecoderThreads ForPictures(int64 pictures) const;

private:
	int32 fFrameThreads;
};
