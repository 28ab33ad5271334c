// Looking at pictures: each block's look is the mean of its brightness
// samples, in 8 bits whatever their depth and wherever the format keeps
// them, over the shown (cropped) part only; pictures whose brightness is not
// a plane of its own are refused.

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "Libav.h"
#include "PictureLooks.h"
#include "TestPictures.h"

namespace {

using test_pictures::Picture;

// The look each block is made to have.
uint8 BlockValue(uint32 bx, uint32 by)
{
	return uint8((bx * 37 + by * 11) % 200 + 20);
}

// Fills the luma plane: outside the shown part and past the last whole
// block, white; in block (bx, by), samples one below and one above its value
// in turn across, so that only a mean over the block's width gives it. A
// sample of 8-bit value v is stored as v << (depth - 8) << shift. In 8-bit
// pictures three fifths of each block's samples are one higher still: the
// mean is rounded to the nearest, one above the block's value.
void Paint(AVFrame* picture, uint32 block)
{
	const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(picture->format));
	const AVComponentDescriptor& luma = desc->comp[0];
	uint32 left = uint32(picture->crop_left), top = uint32(picture->crop_top);
	uint32 width = uint32(picture->width) - left - uint32(picture->crop_right);
	uint32 height = uint32(picture->height) - top - uint32(picture->crop_bottom);
	uint32 across = std::max(1u, width / block), down = std::max(1u, height / block);
	uint32 blockWidth = width / across, blockHeight = height / down;
	for (uint32 y = 0; y < uint32(picture->height); y++) {
		uint8* row = picture->data[0] + ptrdiff_t(y) * picture->linesize[0];
		for (uint32 x = 0; x < uint32(picture->width); x++) {
			uint32 value = 255;
			if (x >= left && y >= top && x - left < across * blockWidth
				&& y - top < down * blockHeight) {
				uint32 bx = (x - left) / blockWidth, by = (y - top) / blockHeight;
				value = BlockValue(bx, by) + ((x - left) % 2 ? 1 : -1);
				uint32 within = ((y - top) % blockHeight) * blockWidth + (x - left) % blockWidth;
				if (luma.depth == 8 && within < (blockWidth * blockHeight * 3 + 4) / 5)
					value++;
			}
			uint32 sample = value << (luma.depth - 8) << luma.shift;
			if (luma.step == 1)
				row[x] = uint8(sample);
			else
				reinterpret_cast<uint16*>(row)[x] = uint16(sample);
		}
	}
}

struct LookCase {
	AVPixelFormat format;
	int width;
	int height;
	uint32 block;
	size_t crop;            // on every side
	uint32 across;          // blocks the look has
	uint32 down;
};

TEST(PictureLooks, EachBlockIsTheMeanOfItsBrightness)
{
	const LookCase cases[] = {
		// Blocks 8 wide, in pairs and one left over.
		{AV_PIX_FMT_YUV420P, 320, 240, 8, 0, 40, 30},
		{AV_PIX_FMT_YUV420P, 200, 120, 8, 0, 25, 15},
		// Columns and rows past the last whole block are left out.
		{AV_PIX_FMT_YUV420P, 324, 245, 8, 0, 40, 30},
		// What is cropped away is not looked at.
		{AV_PIX_FMT_YUV420P, 336, 256, 8, 8, 40, 30},
		{AV_PIX_FMT_NV12, 64, 48, 8, 0, 8, 6},
		// Blocks of other widths; a large picture before a small one.
		{AV_PIX_FMT_GRAY8, 320, 192, 16, 0, 20, 12},
		{AV_PIX_FMT_GRAY8, 100, 70, 16, 0, 6, 4},
		{AV_PIX_FMT_YUV444P, 36, 36, 6, 6, 4, 4},
		// Deeper samples, low in their word or, in P010, high.
		{AV_PIX_FMT_YUV420P10LE, 160, 96, 8, 0, 20, 12},
		{AV_PIX_FMT_YUV420P12LE, 96, 64, 16, 0, 6, 4},
		{AV_PIX_FMT_P010LE, 64, 32, 8, 0, 8, 4},
		{AV_PIX_FMT_GRAY16LE, 48, 48, 12, 0, 4, 4},
		// A picture smaller than one block is one block.
		{AV_PIX_FMT_GRAY8, 6, 4, 8, 0, 1, 1},
	};
	PictureLooks looks;
	for (const LookCase& c : cases) {
		SCOPED_TRACE(std::string(av_get_pix_fmt_name(c.format)) + " "
			+ std::to_string(c.width) + "x" + std::to_string(c.height));
		Picture picture = test_pictures::Make(c.format, c.width, c.height);
		ASSERT_TRUE(picture);
		picture->crop_left = picture->crop_right = c.crop;
		picture->crop_top = picture->crop_bottom = c.crop;
		Paint(picture.get(), c.block);
		frame_look look;
		look.block = c.block;
		ASSERT_EQ(looks.Look(*picture, &look), B_OK);
		ASSERT_EQ(look.width, c.across);
		ASSERT_EQ(look.height, c.down);
		ASSERT_EQ(look.luma.size(), size_t(c.across) * c.down);
		int rounded = av_pix_fmt_desc_get(c.format)->comp[0].depth == 8 ? 1 : 0;
		for (uint32 by = 0; by < c.down; by++) {
			for (uint32 bx = 0; bx < c.across; bx++) {
				EXPECT_EQ(look.luma[by * c.across + bx], BlockValue(bx, by) + rounded)
					<< bx << "," << by;
			}
		}
	}
}

TEST(PictureLooks, BrightnessThatIsNoPlaneOfItsOwnIsRefused)
{
	struct {
		AVPixelFormat format;
		uint32 block;
		size_t cropLeft;
	} cases[] = {
		{AV_PIX_FMT_RGB24, 8, 0},
		{AV_PIX_FMT_BGR0, 8, 0},
		{AV_PIX_FMT_GBRP, 8, 0},
		{AV_PIX_FMT_YUYV422, 8, 0},
		{AV_PIX_FMT_UYVY422, 8, 0},
		{AV_PIX_FMT_PAL8, 8, 0},
		{AV_PIX_FMT_MONOWHITE, 8, 0},
		{AV_PIX_FMT_YUV420P10BE, 8, 0},
		// No block size, and a crop wider than the picture.
		{AV_PIX_FMT_YUV420P, 0, 0},
		{AV_PIX_FMT_YUV420P, 8, 100},
	};
	PictureLooks looks;
	for (const auto& c : cases) {
		SCOPED_TRACE(av_get_pix_fmt_name(c.format));
		Picture picture = test_pictures::Make(c.format, 64, 32);
		ASSERT_TRUE(picture);
		picture->crop_left = c.cropLeft;
		frame_look look;
		look.block = c.block;
		EXPECT_EQ(looks.Look(*picture, &look), B_NOT_SUPPORTED);
	}
}

} // namespace
