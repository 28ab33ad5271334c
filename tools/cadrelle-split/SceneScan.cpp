#include "SceneScan.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include <Bitmap.h>
#include <MovieDecomposer.h>

namespace {

// Frames are looked at this wide or high at most: a cut shows at any size,
// and scaling down is most of what looking costs.
constexpr int32 kLookSize = 192;

// Mean absolute difference of the colour bytes of two bitmaps of one size,
// in percent of full scale.
double mean_difference(const BBitmap* a, const BBitmap* b)
{
	const uint8* rowA = static_cast<const uint8*>(a->Bits());
	const uint8* rowB = static_cast<const uint8*>(b->Bits());
	int32 width = a->PixelWidth();
	int32 height = a->PixelHeight();
	uint64 total = 0;
	for (int32 y = 0; y < height; y++) {
		const uint8* pa = rowA + size_t(y) * size_t(a->BytesPerRow());
		const uint8* pb = rowB + size_t(y) * size_t(b->BytesPerRow());
		uint32 line = 0;
		for (int32 x = 0; x < width * 4; x += 4) {
			line += uint32(std::abs(int(pa[x]) - int(pb[x])));
			line += uint32(std::abs(int(pa[x + 1]) - int(pb[x + 1])));
			line += uint32(std::abs(int(pa[x + 2]) - int(pb[x + 2])));
		}
		total += line;
	}
	double samples = 3.0 * width * height;
	return samples > 0 ? double(total) * 100.0 / (samples * 255.0) : 0;
}

} // namespace

status_t SceneScan::Run(MovieDecomposer* decomposer, int64 count, int32 width, int32 height,
	double threshold, std::vector<int64>* starts, int64* failedFrame)
{
	starts->clear();
	if (count <= 0)
		return B_OK;
	int32 longer = std::max(width, height);
	double scale = longer > kLookSize ? double(kLookSize) / longer : 1.0;
	uint32 lookWidth = uint32(std::max(1L, std::lround(width * scale)));
	uint32 lookHeight = uint32(std::max(1L, std::lround(height * scale)));
	std::unique_ptr<BBitmap> previous;
	double previousMafd = 0;
	for (int64 frame = 0; frame < count; frame++) {
		std::unique_ptr<BBitmap> bitmap(decomposer->GetScaledBitmap(frame, lookWidth,
			lookHeight));
		if (!bitmap || !bitmap->IsValid()) {
			*failedFrame = frame;
			return B_MEDIA_DECODE_FAILED;
		}
		if (!previous) {
			starts->push_back(frame);
		} else {
			double mafd = mean_difference(previous.get(), bitmap.get());
			double score = std::clamp(std::min(mafd, std::fabs(mafd - previousMafd)) / 100.0,
				0.0, 1.0);
			if (score > threshold)
				starts->push_back(frame);
			previousMafd = mafd;
		}
		previous = std::move(bitmap);
	}
	return B_OK;
}
