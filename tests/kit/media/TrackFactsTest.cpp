// What a track tells besides pixels, from each part: the index's frame
// starts and key frames, the decoder's flags on a picture, and a turn and
// colours that say what the converter did to the pixels.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FrameConverter.h"
#include "IndexedTrack.h"
#include "Libav.h"
#include "TestPictures.h"
#include "TrackFacts.h"

namespace {

using media_fixtures::IndexedTrack;

using test_pictures::Picture;

// 25 frames a second, key frames every 40; the same stream in two
// containers with clocks of their own.
TEST(TrackFacts, TimingGivesEveryFrameItsStartAndTheKeyFrames)
{
	for (const char* fixture : {"h264.mp4", "h264.mkv", "nocues.mkv"}) {
		SCOPED_TRACE(fixture);
		IndexedTrack track(fixture, DecoderThreads());
		ASSERT_EQ(track.status, B_OK);
		track_timing timing;
		track_facts::Timing(track.index, track.reader.Stream()->time_base, &timing);
		ASSERT_GT(timing.time_base_num, 0);
		ASSERT_EQ(timing.starts.size(), 100u);
		EXPECT_EQ(timing.keyFrames, (std::vector<int64>{0, 40, 80}));
		// A frame lasts a 25th of a second, to the tick the clock allows.
		double tick = double(timing.time_base_num) / timing.time_base_den;
		for (size_t n = 1; n < timing.starts.size(); n++)
			EXPECT_NEAR((timing.starts[n] - timing.starts[n - 1]) * tick, 0.04, tick) << n;
		EXPECT_NEAR((timing.end - timing.starts.back()) * tick, 0.04, tick);
	}
	// Without timestamps frames are only counted: no starts, no key frames.
	IndexedTrack counted("mpeg4.avi", DecoderThreads());
	ASSERT_EQ(counted.status, B_OK);
	ASSERT_FALSE(counted.index.HasTimestamps());
	track_timing timing;
	timing.starts = {1, 2};
	track_facts::Timing(counted.index, counted.reader.Stream()->time_base, &timing);
	EXPECT_GT(timing.time_base_den, 0);
	EXPECT_TRUE(timing.starts.empty());
	EXPECT_TRUE(timing.keyFrames.empty());
	EXPECT_EQ(timing.end, 0);
}

TEST(TrackFacts, APictureTellsItsTimestampTypeAndKey)
{
	struct {
		int64 pts;
		int64 bestEffort;
		AVPictureType type;
		bool key;
		frame_facts expected;
	} cases[] = {
		{1234, 1200, AV_PICTURE_TYPE_I, true, {7, true, 1234, 'I', true}},
		// The decoder's guess where the packet had no timestamp.
		{AV_NOPTS_VALUE, 512, AV_PICTURE_TYPE_B, false, {7, true, 512, 'B', false}},
		{AV_NOPTS_VALUE, AV_NOPTS_VALUE, AV_PICTURE_TYPE_P, false, {7, false, 0, 'P', false}},
		{-3, AV_NOPTS_VALUE, AV_PICTURE_TYPE_NONE, false, {7, true, -3, '?', false}},
	};
	for (const auto& c : cases) {
		Picture picture(av_frame_alloc());
		ASSERT_TRUE(picture);
		picture->pts = c.pts;
		picture->best_effort_timestamp = c.bestEffort;
		picture->pict_type = c.type;
#ifdef AV_FRAME_FLAG_KEY
		if (c.key)
			picture->flags |= AV_FRAME_FLAG_KEY;
#else
		picture->key_frame = c.key;
#endif
		frame_facts facts = track_facts::OfPicture(*picture, 7);
		SCOPED_TRACE(c.pts);
		EXPECT_EQ(facts.frame, c.expected.frame);
		EXPECT_EQ(facts.hasTimestamp, c.expected.hasTimestamp);
		EXPECT_EQ(facts.timestamp, c.expected.timestamp);
		EXPECT_EQ(facts.pictureType, c.expected.pictureType);
		EXPECT_EQ(facts.key, c.expected.key);
	}
}

// Every orientation: the stored picture turned clockwise by the rotation
// told, then mirrored if told, is the picture the converter made.
TEST(TrackFacts, TheTurnToldIsTheTurnMade)
{
	const int width = 4, height = 2;
	Picture picture = test_pictures::Make(AV_PIX_FMT_RGB24, width, height);
	ASSERT_TRUE(picture);
	// Each pixel its own red; green and blue mark nothing.
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			uint8* pixel = picture->data[0] + y * picture->linesize[0] + x * 3;
			pixel[0] = uint8(20 + 30 * (y * width + x));
			pixel[1] = pixel[2] = 0;
		}
	}
	auto stored = [&](int x, int y) { return picture->data[0][y * picture->linesize[0] + x * 3]; };
	for (int bits = 0; bits < 8; bits++) {
		PictureOrientation orientation;
		orientation.transpose = bits & 1;
		orientation.flipColumns = bits & 2;
		orientation.flipRows = bits & 4;
		SCOPED_TRACE(bits);
		FrameConverter converter;
		converter.SetOrientation(orientation);
		EXPECT_FALSE(track_facts::OfConversion(converter).known);
		int outWidth = orientation.transpose ? height : width;
		int outHeight = orientation.transpose ? width : height;
		std::vector<uint8> pixels(size_t(outWidth) * outHeight * 4);
		ASSERT_EQ(converter.Convert(picture.get(), pixels.data(), outWidth, outHeight,
			outWidth * 4), B_OK);
		conversion_facts facts = track_facts::OfConversion(converter);
		EXPECT_TRUE(facts.known);
		EXPECT_STREQ(facts.matrix, "rgb");
		EXPECT_EQ(facts.rotation % 90, 0);
		for (int y = 0; y < outHeight; y++) {
			for (int x = 0; x < outWidth; x++) {
				// Undo the mirror, then the turn, one quarter at a time: a
				// quarter turn clockwise put stored (sx, sy) of a picture h
				// rows high at (h - 1 - sy, sx).
				int sx = facts.mirrored ? outWidth - 1 - x : x;
				int sy = y;
				int w = outWidth, h = outHeight;
				for (int turn = 0; turn < facts.rotation / 90; turn++) {
					int ux = sy, uy = w - 1 - sx;
					sx = ux;
					sy = uy;
					std::swap(w, h);
				}
				ASSERT_EQ(pixels[(y * outWidth + x) * 4 + 2], stored(sx, sy))
					<< "rotation " << facts.rotation << " mirrored " << facts.mirrored
					<< " at " << x << "," << y;
			}
		}
	}
}

TEST(TrackFacts, TheColoursToldAreThoseOfThePicture)
{
	struct {
		AVColorSpace space;
		AVColorRange range;
		int height;
		const char* matrix;
		bool fullRange;
	} cases[] = {
		// Untagged: as players take them.
		{AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_UNSPECIFIED, 240, "bt601", false},
		{AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_UNSPECIFIED, 720, "bt709", false},
		{AVCOL_SPC_BT709, AVCOL_RANGE_JPEG, 240, "bt709", true},
		{AVCOL_SPC_SMPTE170M, AVCOL_RANGE_MPEG, 720, "bt601", false},
	};
	FrameConverter converter;
	for (const auto& c : cases) {
		SCOPED_TRACE(c.matrix + std::to_string(c.height));
		Picture picture = test_pictures::Make(AV_PIX_FMT_YUV420P, 64, c.height);
		ASSERT_TRUE(picture);
		ASSERT_GE(av_frame_make_writable(picture.get()), 0);
		for (int plane = 0; plane < 3; plane++) {
			std::fill(picture->data[plane],
				picture->data[plane] + picture->linesize[plane] * (plane ? c.height / 2 : c.height),
				uint8(128));
		}
		picture->colorspace = c.space;
		picture->color_range = c.range;
		std::vector<uint8> pixels(size_t(64) * c.height * 4);
		ASSERT_EQ(converter.Convert(picture.get(), pixels.data(), 64, uint32(c.height), 64 * 4),
			B_OK);
		conversion_facts facts = track_facts::OfConversion(converter);
		EXPECT_TRUE(facts.known);
		EXPECT_STREQ(facts.matrix, c.matrix);
		EXPECT_EQ(facts.fullRange, c.fullRange);
		EXPECT_EQ(facts.rotation, 0);
		EXPECT_FALSE(facts.mirrored);
	}
}

} // namespace
