#pragma once
// Pictures made in memory for the tests of the track's parts, freed with
// their owner.

#include <memory>

#include "Libav.h"

namespace test_pictures {

struct FrameFree {
	void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using Picture = std::unique_ptr<AVFrame, FrameFree>;

// A picture with buffers of its own, as a decoder would deliver it; null
// when the library could not make it.
inline Picture Make(AVPixelFormat format, int width, int height)
{
	Picture picture(av_frame_alloc());
	if (!picture)
		return nullptr;
	picture->format = format;
	picture->width = width;
	picture->height = height;
	if (av_frame_get_buffer(picture.get(), 0) < 0)
		return nullptr;
	return picture;
}

} // namespace test_pictures
