/*
 * Decides frame by frame whether a scene starts, by comparing block brightness with the frame
 * before. Look fills one of two buffers, from the decoder or else through LookAtPixels, scores it
 * against the other and then swaps their roles. The previous mafd is carried between calls too, so
 * frames have to be passed in order.
 */
#include "SceneScan.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <Bitmap.h>
#include <MovieDecomposer.h>

namespace {

constexpr uint32 kBlock = 8;

// Mean absolute difference of two looks of one size, in percent of full
// scale.
double mean_difference(const frame_look& a, const frame_look& b)
{
	// Both looks must have equally many blocks, which Look checks first. Blocks that all differ by
	// 51 give 20 percent.
	uint64 total = 0;
	for (size_t i = 0; i < a.luma.size(); i++)
		total += uint32(std::abs(int(a.luma[i]) - int(b.luma[i])));
	return a.luma.empty() ? 0 : double(total) * 100.0 / (double(a.luma.size()) * 255.0);
}

} // namespace

SceneScan::SceneScan(MovieDecomposer* decomposer, double threshold)
	: fDecomposer(decomposer), fThreshold(threshold)
{
	for (frame_look& look : fLooks)
		look.block = kBlock;
}

status_t SceneScan::LookAtPixels(int64 frame, frame_look* look)
{
	std::unique_ptr<BBitmap> bitmap(fDecomposer->GetBitmap(frame));
	if (!bitmap || !bitmap->IsValid())
		return B_MEDIA_DECODE_FAILED;
	uint32 width = uint32(bitmap->PixelWidth());
	uint32 height = uint32(bitmap->PixelHeight());
	look->width = std::max<uint32>(1, width / kBlock);
	look->height = std::max<uint32>(1, height / kBlock);
	// Blocks stretch to share the picture: 23 pixels across make 2 blocks of 11, and the last
	// column is left out. A side under 8 pixels becomes one block.
	uint32 blockWidth = width / look->width;
	uint32 blockHeight = height / look->height;
	uint64 samples = uint64(blockWidth) * blockHeight;
	look->luma.assign(size_t(look->width) * look->height, 0);
	const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
	for (uint32 by = 0; by < look->height; by++) {
		for (uint32 bx = 0; bx < look->width; bx++) {
			uint64 total = 0;
			for (uint32 y = by * blockHeight; y < (by + 1) * blockHeight; y++) {
				const uint8* pixel = bits + size_t(y) * size_t(bitmap->BytesPerRow())
					+ size_t(bx) * blockWidth * 4;
				// B, G, R to brightness with the BT.601 weights, in 8 bits.
				for (uint32 x = 0; x < blockWidth; x++, pixel += 4)
					total += (29u * pixel[0] + 150u * pixel[1] + 77u * pixel[2] + 128u) >> 8;
			}
			look->luma[size_t(by) * look->width + bx] = uint8((total + samples / 2) / samples);
		}
	}
	return B_OK;
}

status_t SceneScan::Look(int64 frame, bool* startsScene)
{
	*startsScene = false;
	frame_look& look = fLooks[fCurrent];
	status_t status = fDecomposer->GetLook(frame, &look);
	if (status == B_NOT_SUPPORTED)
		status = LookAtPixels(frame, &look);
	// Returning before the swap keeps the last good look as the one to compare with.
	if (status != B_OK)
		return status;
	const frame_look& previous = fLooks[1 - fCurrent];
	if (!fHasPrevious || look.width != previous.width || look.height != previous.height) {
		// The first frame, or one of another size: a new scene.
		*startsScene = true;
		// No change was measured here, so the next frame's score is its own mafd.
		fPreviousMafd = 0;
	} else {
		double mafd = mean_difference(previous, look);
		// A mafd of 30 after 2 scores 0.28, a cut at the default 0.1; 12 after 11 scores only
		// 0.01.
		double score = std::clamp(std::min(mafd, std::fabs(mafd - fPreviousMafd)) / 100.0,
			0.0, 1.0);
		*startsScene = score > fThreshold;
		fPreviousMafd = mafd;
	}
	fHasPrevious = true;
	fCurrent = 1 - fCurrent;
	return B_OK;
}
