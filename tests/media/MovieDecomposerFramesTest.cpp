// Every frame of every decodable fixture, read through MovieDecomposer in
// order, in reverse and shuffled, against the ffmpeg tool's own decoding.

#include <algorithm>
#include <atomic>
#include <fstream>
#include <memory>
#include <numeric>
#include <random>
#include <thread>
#include <vector>
#include <vector>

#include <gtest/gtest.h>

#include <Bitmap.h>
#include <MovieDecomposer.h>

#include "MediaFixtures.h"

namespace {

using media_fixtures::MeanDifference;
using media_fixtures::Reference;

struct Movie {
	const char* file;
	const char* reference;
};

using media_fixtures::kTolerance;

const Movie kMovies[] = {
	{"h264.mp4", "h264"},
	{"h264.mkv", "h264_mkv"},
	{"moov_end.mp4", "moov_end"},
	{"nocues.mkv", "nocues"},
	{"edit_list.mp4", "edit_list"},
	{"open_gop.mkv", "open_gop"},
	{"open_gop_end.mp4", "open_gop_end"},
	{"open_gop_hevc.mkv", "open_gop_hevc"},
	{"empty_last_packet.mp4", "empty_last_packet"},
	{"sei_last_packet.mp4", "sei_last_packet"},
	{"header_last_packet.mp4", "header_last_packet"},
	{"no_ctts.mp4", "no_ctts"},
	{"theora_offset.ogv", "theora_offset"},
	{"theora444.ogv", "theora444"},
	{"vfr.mkv", "vfr"},
	{"audio_first.mp4", "audio_first"},
	{"two_video.mkv", "two_video"},
	{"cut_indexed.mp4", "cut_indexed"},
	{"cut_leading.mp4", "cut_leading"},
	// Key frames 20 and 40 do not restart decoding: the ffmpeg tool's seek
	// there (ffmpeg -ss 1 -i late_parameters.mp4 -frames:v 1) gives a picture
	// 3.5 dB (PSNR) from frame 25, parsed with the wrong parameter sets.
	{"late_parameters.mp4", "late_parameters"},
	{"rotate90.mp4", "rotate90"},
	{"rotate180.mp4", "rotate180"},
	{"rotate270.mp4", "rotate270"},
	{"anamorphic.mkv", "anamorphic"},
	{"ten_bit.mkv", "ten_bit"},
	{"yuv444.mp4", "yuv444"},
	{"tagged_709_full.mp4", "tagged_709_full"},
	{"untagged_720.mp4", "untagged_720"},
	{"odd.webm", "odd"},
	{"mpeg2.ts", "mpeg2"},
	{"mjpeg.avi", "mjpeg"},
	{"mpeg4.avi", "mpeg4"},
};

class DecodedFrames : public testing::TestWithParam<Movie> {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(fReference.Load(GetParam().reference)) << GetParam().reference;
		fDecomposer = std::make_unique<MovieDecomposer>(media_fixtures::Ref(GetParam().file));
		ASSERT_EQ(fDecomposer->InitCheck(), B_OK);
	}

	// Decodes frame n and checks it against the reference; with neighbours,
	// also that it is nearer to its own reference than to the frames beside.
	void Check(int64 n, bool neighbours)
	{
		std::unique_ptr<BBitmap> bitmap(fDecomposer->GetBitmap(n));
		ASSERT_TRUE(bitmap && bitmap->IsValid()) << "frame " << n;
		ASSERT_EQ(uint32(bitmap->PixelWidth()), fReference.width);
		ASSERT_EQ(uint32(bitmap->PixelHeight()), fReference.height);
		ASSERT_EQ(bitmap->ColorSpace(), B_RGB32);
		const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
		int32 row = bitmap->BytesPerRow();
		double own = MeanDifference(bits, row, fReference.Frame(n), fReference.width,
			fReference.height);
		EXPECT_LE(own, kTolerance) << "frame " << n;
		if (!neighbours)
			return;
		EXPECT_TRUE(media_fixtures::OpaqueEverywhere(bits, row, fReference.width,
			fReference.height)) << "frame " << n;
		for (int64 other : {n - 1, n + 1}) {
			if (other < 0 || other >= fReference.frames)
				continue;
			double beside = MeanDifference(bits, row, fReference.Frame(other), fReference.width,
				fReference.height);
			EXPECT_LT(own, beside) << "frame " << n << " looks like frame " << other;
		}
	}

	Reference fReference;
	std::unique_ptr<MovieDecomposer> fDecomposer;
};

TEST_P(DecodedFrames, CountIsTheToolsCount)
{
	EXPECT_EQ(fDecomposer->CountFrames(), fReference.frames);
}

TEST_P(DecodedFrames, EveryFrameInOrder)
{
	ASSERT_EQ(fDecomposer->CountFrames(), fReference.frames);
	for (int64 n = 0; n < fReference.frames && !HasFatalFailure(); n++)
		Check(n, true);
}

TEST_P(DecodedFrames, EveryFrameInReverse)
{
	ASSERT_EQ(fDecomposer->CountFrames(), fReference.frames);
	for (int64 n = fReference.frames - 1; n >= 0 && !HasFatalFailure(); n--)
		Check(n, false);
}

TEST_P(DecodedFrames, EveryFrameShuffled)
{
	ASSERT_EQ(fDecomposer->CountFrames(), fReference.frames);
	std::vector<int64> order(size_t(fReference.frames));
	std::iota(order.begin(), order.end(), 0);
	std::mt19937 random(20240611);
	std::shuffle(order.begin(), order.end(), random);
	for (int64 n : order) {
		Check(n, false);
		if (HasFatalFailure())
			break;
	}
}

std::string Name(const testing::TestParamInfo<Movie>& info)
{
	std::string name = info.param.reference;
	std::replace(name.begin(), name.end(), '.', '_');
	return name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DecodedFrames, testing::ValuesIn(kMovies), Name);

// One movie cut short at many places in its last three frames, in each
// container family (cuts/list, from make_fixtures.sh): it counts the frames
// the ffmpeg tool decodes from it, and every one of them reads in order, in
// reverse and shuffled. Frames well before the cut are the whole movie's.
TEST(CutShort, CountIsTheToolsAndEveryCountedFrameReads)
{
	Reference whole;
	ASSERT_TRUE(whole.Load("cut_sweep"));
	std::ifstream list(media_fixtures::Path("cuts/list"));
	ASSERT_TRUE(list.good());
	std::string name;
	int64 frames = 0;
	int cuts = 0;
	while (list >> name >> frames) {
		SCOPED_TRACE(name);
		cuts++;
		std::vector<int64> inOrder(static_cast<size_t>(frames));
		std::iota(inOrder.begin(), inOrder.end(), 0);
		std::vector<int64> reversed(inOrder.rbegin(), inOrder.rend());
		std::vector<int64> shuffled = inOrder;
		std::mt19937 random(static_cast<uint32>(cuts));
		std::shuffle(shuffled.begin(), shuffled.end(), random);
		for (const std::vector<int64>* order : {&inOrder, &reversed, &shuffled}) {
			SCOPED_TRACE(order == &inOrder ? "in order" : order == &reversed ? "reversed" : "shuffled");
			entry_ref ref;
			ref.set_directory_path(media_fixtures::Path("cuts").c_str());
			ref.set_name(name.c_str());
			MovieDecomposer decomposer(ref);
			if (frames == 0) {
				EXPECT_TRUE(decomposer.InitCheck() != B_OK || decomposer.CountFrames() == 0);
				break;
			}
			ASSERT_EQ(decomposer.InitCheck(), B_OK);
			ASSERT_EQ(decomposer.CountFrames(), frames);
			for (int64 n : *order) {
				std::unique_ptr<BBitmap> bitmap(decomposer.GetBitmap(n));
				ASSERT_TRUE(bitmap && bitmap->IsValid()) << "frame " << n;
				if (n < whole.frames - 6) {
					EXPECT_LE(MeanDifference(static_cast<const uint8*>(bitmap->Bits()),
						bitmap->BytesPerRow(), whole.Frame(n), whole.width, whole.height),
						kTolerance) << "frame " << n;
				}
			}
		}
	}
	EXPECT_GT(cuts, 0);
}

// The three rotated movies hold the same stored pictures, each shown a
// quarter turn further anticlockwise than the one before: a picture of one,
// turned on, is the next one's. This holds whatever the ffmpeg tool does
// with rotation, and fails on movies that were not rotated at all.
TEST(RotatedFrames, EachIsTheOneBeforeTurnedAQuarter)
{
	const char* files[] = {"rotate90.mp4", "rotate180.mp4", "rotate270.mp4"};
	std::unique_ptr<BBitmap> shown[3];
	for (int i = 0; i < 3; i++) {
		MovieDecomposer decomposer(media_fixtures::Ref(files[i]));
		ASSERT_EQ(decomposer.InitCheck(), B_OK) << files[i];
		shown[i].reset(decomposer.GetBitmap(0));
		ASSERT_TRUE(shown[i] && shown[i]->IsValid()) << files[i];
		ASSERT_EQ(shown[i]->ColorSpace(), B_RGB32) << files[i];
	}
	// Stored landscape, 320 by 240.
	EXPECT_EQ(shown[0]->PixelWidth(), 240);
	EXPECT_EQ(shown[0]->PixelHeight(), 320);
	for (int i = 0; i < 2; i++) {
		SCOPED_TRACE(files[i + 1]);
		const BBitmap& from = *shown[i];
		const BBitmap& to = *shown[i + 1];
		uint32 width = uint32(from.PixelWidth()), height = uint32(from.PixelHeight());
		ASSERT_EQ(uint32(to.PixelWidth()), height);
		ASSERT_EQ(uint32(to.PixelHeight()), width);
		// Turned anticlockwise: the top row is the last column read downwards.
		std::vector<uint8> turned(size_t(width) * height * 4);
		const uint8* bits = static_cast<const uint8*>(from.Bits());
		for (uint32 y = 0; y < width; y++) {
			for (uint32 x = 0; x < height; x++) {
				const uint8* pixel = bits + size_t(x) * size_t(from.BytesPerRow())
					+ size_t(width - 1 - y) * 4;
				std::copy(pixel, pixel + 4, &turned[(size_t(y) * height + x) * 4]);
			}
		}
		EXPECT_LE(MeanDifference(static_cast<const uint8*>(to.Bits()), to.BytesPerRow(),
			turned.data(), height, width), kTolerance);
	}
}

// A frame must not depend on the decoder's threads or the machine's load:
// shuffled reads, again and again, while every core is kept busy, give the
// reference's pictures each time. Theora in 4:4:4 is the decoder that gave
// other frames' pictures with frame threads.
TEST(FramesUnderLoad, ShuffledReadsGiveTheSamePicturesEachTime)
{
	std::atomic<bool> busy{true};
	std::vector<std::thread> load;
	unsigned cores = std::max(2u, std::thread::hardware_concurrency());
	for (unsigned i = 0; i < cores; i++) {
		load.emplace_back([&busy] {
			volatile uint64 spin = 0;
			while (busy.load(std::memory_order_relaxed))
				spin = spin + 1;
		});
	}
	for (const char* name : {"theora444", "h264"}) {
		Reference reference;
		ASSERT_TRUE(reference.Load(name)) << name;
		std::string file = std::string(name) + (std::string(name) == "h264" ? ".mp4" : ".ogv");
		std::mt19937 random(15);
		for (int round = 0; round < 3 && !HasFailure(); round++) {
			MovieDecomposer decomposer(media_fixtures::Ref(file));
			ASSERT_EQ(decomposer.InitCheck(), B_OK) << file;
			ASSERT_EQ(decomposer.CountFrames(), reference.frames) << file;
			std::vector<int64> order(size_t(reference.frames));
			std::iota(order.begin(), order.end(), 0);
			std::shuffle(order.begin(), order.end(), random);
			for (int64 n : order) {
				std::unique_ptr<BBitmap> bitmap(decomposer.GetBitmap(n));
				ASSERT_TRUE(bitmap && bitmap->IsValid()) << file << " frame " << n;
				EXPECT_LE(MeanDifference(static_cast<const uint8*>(bitmap->Bits()),
					bitmap->BytesPerRow(), reference.Frame(n), reference.width, reference.height),
					kTolerance) << file << " round " << round << " frame " << n;
			}
		}
	}
	busy = false;
	for (std::thread& thread : load)
		thread.join();
}

// Every width from 352 to 400 in each chroma layout: rows of any length come
// out whole, every pixel as the ffmpeg tool converts it, and nothing is
// written outside the bitmap (AddressSanitizer watches).
TEST(PictureWidths, EveryPixelAtEveryWidth)
{
	std::string path = std::string(CADRELLE_MEDIA_FIXTURES) + "/widths";
	for (const char* chroma : {"420", "422", "444"}) {
		for (uint32 width = 352; width <= 400; width++) {
			std::string name = "w" + std::to_string(width) + "_" + chroma;
			Reference reference;
			ASSERT_TRUE(reference.Load("widths/" + name)) << name;
			entry_ref ref;
			ref.set_directory_path(path.c_str());
			ref.set_name((name + ".nut").c_str());
			MovieDecomposer decomposer(ref);
			ASSERT_EQ(decomposer.InitCheck(), B_OK) << name;
			ASSERT_EQ(decomposer.CountFrames(), reference.frames) << name;
			for (int64 frame : {int64(1), int64(0)}) {
				std::unique_ptr<BBitmap> bitmap(decomposer.GetBitmap(frame));
				ASSERT_TRUE(bitmap && bitmap->IsValid()) << name << " frame " << frame;
				ASSERT_EQ(uint32(bitmap->PixelWidth()), width) << name;
				EXPECT_EQ(media_fixtures::Compare(static_cast<const uint8*>(bitmap->Bits()),
					bitmap->BytesPerRow(), reference.Frame(frame), width, reference.height).worst, 0)
					<< name << " frame " << frame;
			}
		}
	}
}

} // namespace
