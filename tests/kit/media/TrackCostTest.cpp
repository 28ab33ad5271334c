// What reaching a frame costs: the frame after the last one read is one
// decode (once in a run begun by a seek, a few more); a frame ahead before the
// next key frame is decoded forward without a seek; any other frame costs one
// seek and the decoding from the key frame before it. Counted on the track's decoder, on a movie with B-frames and key
// frames every 40 frames (0, 40, 80).

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "MediaFixtures.h"
#include "TrackDecoder.h"

namespace {

// The largest difference between a look's blocks and the brightness of the
// pixels read for the same frame: limited-range BT.601 luma from B, G, R, a
// few levels off where colours clip or chroma is spread across an edge.
int WorstLookDifference(const frame_look& look, const uint8* pixels, uint32 stride)
{
	int worst = 0;
	for (uint32 by = 0; by < look.height; by++) {
		for (uint32 bx = 0; bx < look.width; bx++) {
			double sum = 0;
			for (uint32 y = by * 8; y < by * 8 + 8; y++) {
				const uint8* pixel = pixels + y * stride + bx * 8 * 4;
				for (int x = 0; x < 8; x++, pixel += 4)
					sum += 16 + (65.481 * pixel[2] + 128.553 * pixel[1] + 24.966 * pixel[0]) / 255;
			}
			int expected = int(sum / 64 + 0.5);
			worst = std::max(worst, std::abs(expected - int(look.luma[by * look.width + bx])));
		}
	}
	return worst;
}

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

// A seek runs few decoder threads; reading on in order from it moves to the
// threads of a long run once, by decoding again from the key frame what the
// run had decoded (a run never has more threads than 16).
TEST_P(TrackCost, ReadingOnFromASeekDecodesAgainOnceAtMost)
{
	Reach(41);
	Cost total = {0, 0};
	for (int64 frame = 42; frame < 100; frame++) {
		Cost cost = Reach(frame);
		total.pictures += cost.pictures;
		total.seeks += cost.seeks;
	}
	EXPECT_LE(total.seeks, 1);
	EXPECT_LE(total.pictures, 58 + 2 + 16 + 3);
}

// Key frames alone: one picture decoded for each, whatever lies between.
TEST_P(TrackCost, KeyFramesAloneDecodeOnePictureEach)
{
	ASSERT_EQ(fDecoder->SetKeyFramesOnly(true), B_OK);
	for (int64 frame : {0, 40, 80, 40}) {
		Cost cost = Reach(frame);
		EXPECT_EQ(cost.pictures, 1) << "frame " << frame;
	}
	EXPECT_NE(fDecoder->Seek(41) == B_OK
			? fDecoder->Read(fBuffer.data(), 320, 240, 1280, nullptr) : B_ERROR,
		B_OK) << "a frame that is not a key frame read as one";
}

// A frame looked at is its brightness, block by block, and its picture is
// kept: reading that frame next decodes nothing and seeks nowhere.
TEST_P(TrackCost, LookingKeepsThePictureForReading)
{
	frame_look look;
	for (int64 frame = 0; frame < 45; frame++) {
		int64 pictures = fDecoder->CountDecodedPictures();
		ASSERT_EQ(fDecoder->Seek(frame), B_OK);
		ASSERT_EQ(fDecoder->ReadLook(&look), B_OK) << frame;
		ASSERT_EQ(look.width, 320u / 8);
		ASSERT_EQ(look.height, 240u / 8);
		Cost read = Reach(frame);
		EXPECT_EQ(read.pictures, 0) << "frame " << frame;
		EXPECT_EQ(read.seeks, 0) << "frame " << frame;
		EXPECT_LE(fDecoder->CountDecodedPictures() - pictures, frame == 0 ? 4 : 1) << frame;
		EXPECT_LE(WorstLookDifference(look, fBuffer.data(), 1280), 6) << "frame " << frame;
	}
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

namespace {

// Counting takes every packet for a picture. Opening decodes the last GOP
// only where one of its packets may not become one: the count then comes
// from what the decoder gives.
TEST(TrackCostOfOpening, TheLastGopIsDecodedOnlyWhereAPacketMayHoldNoPicture)
{
	struct {
		const char* fixture;
		int64 frames;
		bool decodes;
	} cases[] = {
		{"h264.mp4", 100, false},
		{"nocues.mkv", 100, false},
		{"open_gop_end.mp4", 75, false},
		{"open_gop_hevc.mkv", 75, false},
		{"empty_last_packet.mp4", 11, true},   // its last packet holds a delimiter alone
		{"sei_last_packet.mp4", 11, true},   // one SEI unit, and frames can only be counted
		{"header_last_packet.mp4", 11, true},   // a slice header with nothing after it
		{"cut_indexed.mp4", 50, true},   // its last packet is read in part
		{"cut_leading.mp4", 72, true},   // and that packet is a leading picture
	};
	for (const auto& c : cases) {
		TrackDecoder decoder(media_fixtures::Path(c.fixture).c_str(), 0, PictureOrientation());
		ASSERT_EQ(decoder.CanDecode(), B_OK) << c.fixture;
		EXPECT_EQ(decoder.CountFrames(), c.frames) << c.fixture;
		EXPECT_EQ(decoder.CountDecodedPictures() > 0, c.decodes) << c.fixture;
	}
}

// Seeks to frame and reads it (320 by 240), checked against the reference:
// the pictures decoded and the seeks made for it.
std::pair<int64, int64> ReachChecked(TrackDecoder& decoder,
	const media_fixtures::Reference& reference, int64 frame)
{
	std::vector<uint8> buffer(320 * 240 * 4);
	int64 pictures = decoder.CountDecodedPictures();
	int64 seeks = decoder.CountSeeks();
	EXPECT_EQ(decoder.Seek(frame), B_OK) << frame;
	EXPECT_EQ(decoder.Read(buffer.data(), 320, 240, 1280, nullptr), B_OK) << frame;
	EXPECT_LE(media_fixtures::MeanDifference(buffer.data(), 1280, reference.Frame(frame), 320, 240),
		media_fixtures::kTolerance) << frame;
	return std::make_pair(decoder.CountDecodedPictures() - pictures, decoder.CountSeeks() - seeks);
}

// Key frames 20 and 40 of late_parameters.mp4 do not restart decoding: the
// parameter sets their slices need come in the first packet alone. A frame
// reached from one of them is decoded again from the start; afterwards a
// frame behind the decoder in their GOPs is reached from the start at once,
// with one seek, and one ahead by decoding on.
TEST(TrackCostOfFalseKeyFrames, AKeyFrameFoundNotToRestartDecodingIsPassedOverNextTime)
{
	TrackDecoder decoder(media_fixtures::Path("late_parameters.mp4").c_str(), 0,
		PictureOrientation());
	ASSERT_EQ(decoder.CanDecode(), B_OK);
	ASSERT_EQ(decoder.CountFrames(), 60);
	media_fixtures::Reference reference;
	ASSERT_TRUE(reference.Load("late_parameters"));
	auto reach = [&](int64 frame) { return ReachChecked(decoder, reference, frame); };
	// From key frame 40, then 20, then the start.
	auto found = reach(45);
	EXPECT_EQ(found.second, 3);
	EXPECT_GE(found.first, 46);
	for (int64 frame : {25, 21}) {
		auto known = reach(frame);
		EXPECT_EQ(known.second, 1) << frame;
		EXPECT_GE(known.first, frame + 1) << frame;
	}
	// Ahead, past key frame 40: on from where the run stands.
	auto ahead = reach(41);
	EXPECT_EQ(ahead.second, 0);
	EXPECT_LE(ahead.first, 41 - 21 + 3);
}

// Blocks of 8 in any number across, from 8-bit and 10-bit pictures.
TEST(FrameLook, BlocksHoldTheBrightnessOfThePicture)
{
	struct {
		const char* fixture;
		uint32 width;
		uint32 height;
	} cases[] = {
		{"h264.mp4", 320, 240},
		{"odd_blocks.mp4", 200, 120},
		{"odd.webm", 321, 241},
		{"ten_bit.mkv", 320, 240},
	};
	for (const auto& c : cases) {
		TrackDecoder decoder(media_fixtures::Path(c.fixture).c_str(), 0, PictureOrientation());
		ASSERT_EQ(decoder.CanDecode(), B_OK) << c.fixture;
		std::vector<uint8> pixels(size_t(c.width) * c.height * 4);
		frame_look look;
		for (int64 frame = 0; frame < 5; frame++) {
			ASSERT_EQ(decoder.Seek(frame), B_OK);
			ASSERT_EQ(decoder.ReadLook(&look), B_OK) << c.fixture << " " << frame;
			ASSERT_EQ(look.width, c.width / 8) << c.fixture;
			ASSERT_EQ(look.height, c.height / 8) << c.fixture;
			ASSERT_EQ(decoder.Seek(frame), B_OK);
			ASSERT_EQ(decoder.Read(pixels.data(), c.width, c.height, c.width * 4, nullptr), B_OK);
			EXPECT_LE(WorstLookDifference(look, pixels.data(), c.width * 4), 6)
				<< c.fixture << " " << frame;
		}
	}
}

// MPEG-4 Part 2 with B-frames in AVI: the packets carry no presentation
// times, and key frames come every 12 frames. Until a run from the start has
// numbered the frames, a frame behind the decoder is reached from the start;
// afterwards from the key frame before it.
TEST(TrackCostWithoutTimestamps, RunsFromTheStartTeachWhereKeyFramesLie)
{
	TrackDecoder decoder(media_fixtures::Path("mpeg4.avi").c_str(), 0, PictureOrientation());
	ASSERT_EQ(decoder.CanDecode(), B_OK);
	ASSERT_EQ(decoder.CountFrames(), 50);
	media_fixtures::Reference reference;
	ASSERT_TRUE(reference.Load("mpeg4"));
	auto reach = [&](int64 frame) { return ReachChecked(decoder, reference, frame); };
	// Nothing learned yet: from the start, which numbers frames 0 to 30.
	auto first = reach(30);
	EXPECT_EQ(first.first, 31);
	// Back, within what is known: from the key frame before.
	auto back = reach(20);
	EXPECT_EQ(back.second, 1);
	EXPECT_LE(back.first, 12 + 3);
	auto learned = reach(14);
	EXPECT_EQ(learned.second, 1);
	EXPECT_LE(learned.first, 12 + 3);
	// Beyond what was learned: from the start again, which learns the rest.
	auto beyond = reach(49);
	EXPECT_EQ(beyond.second, 1);
	EXPECT_EQ(beyond.first, 50);
	// And everything is known.
	for (int64 frame : {44, 3, 45, 36, 37, 0, 25, 48}) {
		auto cost = reach(frame);
		EXPECT_LE(cost.second, 1) << frame;
		EXPECT_LE(cost.first, 12 + 3) << frame;
	}
}

} // namespace
