#include "PictureLooks.h"

#include <algorithm>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Libav.h"

namespace {

// Where the luma samples lie: plane 0, one after another, 8 to 16 bits in
// the machine's order. Packed, paletted and RGB pictures are not looked at.
bool luma_plane(const AVPixFmtDescriptor* desc)
{
	if (!desc || desc->nb_components < 1)
		return false;
	const uint64_t excluded = AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL
		| AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_FLOAT;
	if (desc->flags & excluded)
		return false;
	const AVComponentDescriptor& luma = desc->comp[0];
	int bits = luma.depth + luma.shift;
	if (luma.plane != 0 || luma.offset != 0 || luma.depth < 8 || bits > 16)
		return false;
	if (bits > 8) {
		bool bigEndian = (desc->flags & AV_PIX_FMT_FLAG_BE) != 0;
		return luma.step == 2 && bigEndian == (AV_HAVE_BIGENDIAN != 0);
	}
	return luma.step == 1;
}

// The shown part of the luma plane: the decoder leaves its cropping to the
// kit (an H.264 picture of 1080 rows comes in 1088).
struct LumaPlane {
	const uint8* origin;
	ptrdiff_t stride;
	uint32 width;
	uint32 height;
};

bool shown_luma(const AVFrame* picture, const AVComponentDescriptor& luma, LumaPlane* plane)
{
	if (picture->width <= 0 || picture->height <= 0
		|| picture->crop_left > size_t(picture->width)
		|| picture->crop_right > size_t(picture->width) - picture->crop_left
		|| picture->crop_top > size_t(picture->height)
		|| picture->crop_bottom > size_t(picture->height) - picture->crop_top)
		return false;
	plane->width = uint32(size_t(picture->width) - picture->crop_left - picture->crop_right);
	plane->height = uint32(size_t(picture->height) - picture->crop_top - picture->crop_bottom);
	plane->stride = picture->linesize[0];
	plane->origin = picture->data[0] + ptrdiff_t(picture->crop_top) * plane->stride
		+ ptrdiff_t(picture->crop_left) * luma.step;
	return plane->width > 0 && plane->height > 0;
}

template<typename Sample>
void average_blocks(const LumaPlane& plane, int shift, int drop, frame_look* look,
	std::vector<uint32>* columns)
{
	uint32 blockWidth = plane.width / look->width;
	uint32 blockHeight = plane.height / look->height;
	uint32 span = blockWidth * look->width;
	uint64 samples = uint64(blockWidth) * blockHeight;
	columns->assign(span, 0);
	uint32* sums = columns->data();
	uint8* out = look->luma.data();
	for (uint32 by = 0; by < look->height; by++) {
		std::fill(sums, sums + span, 0);
		for (uint32 y = by * blockHeight; y < (by + 1) * blockHeight; y++) {
			const Sample* row = reinterpret_cast<const Sample*>(plane.origin
				+ ptrdiff_t(y) * plane.stride);
			for (uint32 x = 0; x < span; x++)
				sums[x] += uint32(row[x]) >> shift;
		}
		for (uint32 bx = 0; bx < look->width; bx++) {
			uint64 total = 0;
			for (uint32 x = bx * blockWidth; x < (bx + 1) * blockWidth; x++)
				total += sums[x];
			*out++ = uint8(std::min<uint64>(255, ((total + samples / 2) / samples) >> drop));
		}
	}
}

// 8-bit samples in blocks 8 wide, the common case: each run of 8 samples is
// summed in one step (SSE2's sum of absolute differences from zero), and a
// block's rows add up in a register. The reading thread looks at every frame
// while it feeds the decoder's threads, so its time here holds them up.
void average_blocks_of_eight(const LumaPlane& plane, frame_look* look)
{
	uint32 blockHeight = plane.height / look->height;
	uint32 samples = 8 * blockHeight;
	uint8* out = look->luma.data();
	for (uint32 by = 0; by < look->height; by++) {
		const uint8* top = plane.origin + ptrdiff_t(by * blockHeight) * plane.stride;
		uint32 bx = 0;
#if defined(__SSE2__)
		const __m128i zero = _mm_setzero_si128();
		for (; bx + 2 <= look->width; bx += 2) {
			const uint8* at = top + bx * 8;
			__m128i sums = zero;
			for (uint32 y = 0; y < blockHeight; y++, at += plane.stride) {
				__m128i row = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
				sums = _mm_add_epi64(sums, _mm_sad_epu8(row, zero));
			}
			uint32 left = uint32(_mm_cvtsi128_si32(sums));
			uint32 right = uint32(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
			*out++ = uint8((left + samples / 2) / samples);
			*out++ = uint8((right + samples / 2) / samples);
		}
#endif
		for (; bx < look->width; bx++) {
			const uint8* at = top + bx * 8;
			uint32 total = 0;
			for (uint32 y = 0; y < blockHeight; y++, at += plane.stride) {
				for (uint32 x = 0; x < 8; x++)
					total += at[x];
			}
			*out++ = uint8((total + samples / 2) / samples);
		}
	}
}

} // namespace

status_t PictureLooks::Look(const AVFrame& picture, frame_look* look)
{
	const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(picture.format));
	LumaPlane plane;
	if (!luma_plane(desc) || look->block == 0 || !shown_luma(&picture, desc->comp[0], &plane))
		return B_NOT_SUPPORTED;
	look->width = std::max<uint32>(1, plane.width / look->block);
	look->height = std::max<uint32>(1, plane.height / look->block);
	try {
		look->luma.resize(size_t(look->width) * look->height);
		const AVComponentDescriptor& luma = desc->comp[0];
		if (luma.step == 1 && plane.width / look->width == 8)
			average_blocks_of_eight(plane, look);
		else if (luma.step == 1)
			average_blocks<uint8>(plane, 0, 0, look, &fColumns);
		else
			average_blocks<uint16>(plane, luma.shift, luma.depth - 8, look, &fColumns);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	return B_OK;
}
