// What reaching a frame costs: the frame after the last one read is one
// decode; a frame ahead before the next key frame is decoded forward without
// a seek; any other frame costs one seek and the decoding from the key frame
// before it. Counted on the track's decoder, on a movie with B-frames and key
// frames every 40 frames (0, 40, 80).

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MediaFixtures.h"
#include "TrackDecoder.h"

namespace {

class TrackCost : public testing::TestWithParam<const char*> {
protected:
	void SetUp() override
	{
		fDecoder = std::make_unique<TrackDecoder>(media_fixtures::Path(GetParam()).c_str(), 0,
			PictureOrientation());
		ASSERT_EQ(fDecoder->CanDecode(), B_OK);
		ASSERT_EQ(fDecoder->CountFrames(), 100);
		fBuffer.resize(320 * 240 * 4);
	}

	struct Cost {
		int64 pictures;
		int64 seeks;
	};

	Cost Reach(int64 frame)
	{
		int64 pictures = fDecoder->CountDecodedPictures();
		int64 seeks = fDecoder->CountSeeks();
		EXPECT_EQ(fDecoder->Seek(frame), B_OK) << frame;
		media_header header;
		EXPECT_EQ(fDecoder->Read(fBuffer.data(), 320, 240, 1280, &header), B_OK) << frame;
		EXPECT_EQ(header.u.raw_video.field_sequence, uint32(frame));
		return {fDecoder->CountDecodedPictures() - pictures, fDecoder->CountSeeks() - seeks};
	}

	std::unique_ptr<TrackDecoder> fDecoder;
	std::vector<uint8> fBuffer;
};

TEST_P(TrackCost, EveryFrameInOrderDecodesEachOnce)
{
	Cost first = Reach(0);
	EXPECT_LE(first.seeks, 1);
	for (int64 frame = 1; frame < 100; frame++) {
		Cost cost = Reach(frame);
		EXPECT_EQ(cost.pictures, 1) << "frame " << frame;
		EXPECT_EQ(cost.seeks, 0) << "frame " << frame;
	}
}

TEST_P(TrackCost, AheadInTheGopDecodesForward)
{
	Reach(5);
	Cost cost = Reach(30);
	EXPECT_EQ(cost.seeks, 0);
	EXPECT_EQ(cost.pictures, 25);
}

TEST_P(TrackCost, PastTheNextKeyFrameOrBackSeeksToTheKeyFrameBefore)
{
	Reach(5);
	// Frames 80 to 90: eleven pictures, and the B-frames the stream holds
	// back at the key frame at most.
	Cost ahead = Reach(90);
	EXPECT_EQ(ahead.seeks, 1);
	EXPECT_GE(ahead.pictures, 11);
	EXPECT_LE(ahead.pictures, 14);
	Cost back = Reach(50);
	EXPECT_EQ(back.seeks, 1);
	EXPECT_GE(back.pictures, 11);
	EXPECT_LE(back.pictures, 14);
	// The same frame again is behind the decoder: once more from its key.
	Cost again = Reach(50);
	EXPECT_EQ(again.seeks, 1);
	EXPECT_GE(again.pictures, 11);
	EXPECT_LE(again.pictures, 14);
}

// The same stream in three containers; mp4 with the index at either end.
INSTANTIATE_TEST_SUITE_P(Containers, TrackCost,
	testing::Values("h264.mp4", "moov_end.mp4", "h264.mkv", "nocues.mkv"),
	[](const testing::TestParamInfo<const char*>& info) {
		std::string name = info.param;
		for (char& c : name) {
			if (c == '.')
				c = '_';
		}
		return name;
	});

} // namespace
