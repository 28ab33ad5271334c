#include "DecoderThreads.h"

#include <algorithm>

#include "Libav.h"

namespace {

// The libraries' own choice for frame threads: one more than the cores, so
// that a thread waiting on its references leaves no core idle, and no more
// than sixteen, beyond which they gain nothing.
constexpr int32 kMostFrameThreads = 16;

// Pictures in flight may take this much memory at most: on very large
// pictures fewer frame threads are run.
constexpr size_t kPicturesInFlightBudget = size_t(384) << 20;

} // namespace

void DecoderThreads::ApplyTo(AVCodecContext* codec) const
{
	codec->thread_count = count;
	codec->thread_type = framesInFlight ? FF_THREAD_FRAME | FF_THREAD_SLICE : FF_THREAD_SLICE;
}

ThreadChoice::ThreadChoice(int32 cores, size_t pictureBytes, bool framesInFlight)
{
	fFrameThreads = cores > 1 && framesInFlight ? std::min(cores + 1, kMostFrameThreads) : 1;
	if (pictureBytes > 0) {
		size_t fit = kPicturesInFlightBudget / pictureBytes;
		fFrameThreads = int32(std::clamp<size_t>(fit, 1, size_t(fFrameThreads)));
	}
}

DecoderThreads ThreadChoice::ForRun() const
{
	return ForPictures(fFrameThreads);
}

DecoderThreads ThreadChoice::ForPictures(int64 pictures) const
{
	// A frame thread beyond the pictures to decode only decodes past the
	// frame; for one picture, slices are the only parallel work there is.
	int64 frames = std::min<int64>(fFrameThreads, pictures);
	if (frames <= 1)
		return DecoderThreads{0, false};
	return DecoderThreads{int32(frames), true};
}
