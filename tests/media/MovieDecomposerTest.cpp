// MovieDecomposer's track choice and failure handling, with the lines it
// prints to standard output.

#include <sched.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <Bitmap.h>
#include <MovieDecomposer.h>

#include "../common/Watchdog.h"
#include "CapturedOutput.h"
#include "MediaFixtures.h"

namespace {

struct OpenCase {
	const char* file;
	status_t status;
	const char* printed;
};

const OpenCase kOpenCases[] = {
	{"h264.mp4", B_OK, ""},
	{"audio_first.mp4", B_OK, ""},
	{"two_video.mkv", B_OK, ""},
	// Uncompressed video is not taken; audio alone is no movie either.
	{"rawvideo.avi", B_ERROR, ""},
	{"audio_only.m4a", B_ERROR, ""},
	{"audio_only.wav", B_ERROR, ""},
	{"empty.mp4", B_MEDIA_EMPTY_FILE,
		"cannot contruct BMediaFile object -- Movie file is empty\n"},
	{"text.mp4", B_MEDIA_NOT_A_MOVIE, "cannot contruct BMediaFile object -- Not a movie file\n"},
	{"cut.mp4", B_MEDIA_TRUNCATED,
		"cannot contruct BMediaFile object -- Movie file is cut short\n"},
	{"no-such-movie.mp4", B_ENTRY_NOT_FOUND,
		"cannot contruct BMediaFile object -- No such file or directory\n"},
	{".", B_IS_A_DIRECTORY, "cannot contruct BMediaFile object -- Is a directory\n"},
};

TEST(MovieDecomposer, OpensOrFailsAsTheTableSays)
{
	for (const OpenCase& test : kOpenCases) {
		CapturedOutput output;
		MovieDecomposer decomposer(media_fixtures::Ref(test.file));
		EXPECT_EQ(decomposer.InitCheck(), test.status) << test.file;
		EXPECT_EQ(output.Text(), test.printed) << test.file;
	}
}

TEST(MovieDecomposer, TakesTheFirstEncodedVideoTrack)
{
	// Audio first: the video behind it is held. Two video tracks: the first,
	// 320x240 (the second is 160x120).
	for (const char* file : {"audio_first.mp4", "two_video.mkv"}) {
		MovieDecomposer decomposer(media_fixtures::Ref(file));
		ASSERT_EQ(decomposer.InitCheck(), B_OK) << file;
		EXPECT_EQ(decomposer.CountFrames(), 50) << file;
		std::unique_ptr<BBitmap> bitmap(decomposer.GetBitmap(0));
		ASSERT_TRUE(bitmap) << file;
		EXPECT_EQ(bitmap->PixelWidth(), 320) << file;
		EXPECT_EQ(bitmap->PixelHeight(), 240) << file;
	}
}

TEST(MovieDecomposer, FrameOutsideTheMovieFailsWithItsLine)
{
	MovieDecomposer decomposer(media_fixtures::Ref("h264.mp4"));
	ASSERT_EQ(decomposer.InitCheck(), B_OK);
	int64 count = decomposer.CountFrames();
	for (int64 frame : {count, count + 1000, int64(-1)}) {
		CapturedOutput output;
		BBitmap* bitmap = decomposer.GetBitmap(frame);
		EXPECT_EQ(bitmap, nullptr) << frame;
		delete bitmap;
		EXPECT_EQ(output.Text(), "BMediaTrack::SeekToFrame error -- No such frame\n") << frame;
	}
	// Still usable, and the size agreed by the first call holds.
	std::unique_ptr<BBitmap> first(decomposer.GetBitmap(count - 1));
	std::unique_ptr<BBitmap> second(decomposer.GetBitmap(0));
	ASSERT_TRUE(first && second);
	EXPECT_EQ(first->Bounds(), second->Bounds());
	EXPECT_EQ(first->Bounds(), BRect(0, 0, 319, 239));
}

TEST(MovieDecomposer, StreamWithoutDecoderFailsAtTheDecodedFormat)
{
	MovieDecomposer decomposer(media_fixtures::Ref("unknown_codec.mkv"));
	ASSERT_EQ(decomposer.InitCheck(), B_OK);
	EXPECT_EQ(decomposer.CountFrames(), 100);
	CapturedOutput output;
	EXPECT_EQ(decomposer.GetBitmap(0), nullptr);
	EXPECT_EQ(output.Text(), "error with BMediaTrack::DecodedFormat() -- No decoder for this media\n");
}

TEST(MovieDecomposer, FrameThatDoesNotDecodeFailsAloneAtTheRead)
{
	media_fixtures::Reference reference;
	ASSERT_TRUE(reference.Load("mjpeg"));
	MovieDecomposer decomposer(media_fixtures::Ref("bad_frame.avi"));
	ASSERT_EQ(decomposer.InitCheck(), B_OK);
	// In order, out of order and again: frame 10 fails each time with its
	// line, the frames beside it are the undamaged movie's.
	for (int64 frame : {9, 10, 11, 10, 12, 10, 9}) {
		CapturedOutput output;
		std::unique_ptr<BBitmap> bitmap(decomposer.GetBitmap(frame));
		if (frame == 10) {
			EXPECT_FALSE(bitmap);
			EXPECT_EQ(output.Text(), "BMediaTrack::ReadFrames error -- Frame could not be decoded\n");
			continue;
		}
		ASSERT_TRUE(bitmap) << frame;
		EXPECT_EQ(output.Text(), "") << frame;
		EXPECT_LE(media_fixtures::MeanDifference(static_cast<const uint8*>(bitmap->Bits()),
			bitmap->BytesPerRow(), reference.Frame(frame), reference.width, reference.height),
			media_fixtures::kTolerance) << frame;
	}
}

TEST(MovieDecomposer, DamagedMovieNeverCrashesAndSaysWhatFailed)
{
	CapturedOutput output;
	MovieDecomposer decomposer(media_fixtures::Ref("damaged.mkv"));
	ASSERT_EQ(decomposer.InitCheck(), B_OK);
	int64 count = decomposer.CountFrames();
	EXPECT_GT(count, 0);
	int64 failures = 0;
	for (int64 n = count - 1; n >= 0; n -= 3) {
		BBitmap* bitmap = decomposer.GetBitmap(n);
		if (!bitmap)
			failures++;
		delete bitmap;
	}
	std::string text = output.Text();
	// Each failure is one ReadFrames line; nothing else is printed.
	size_t lines = 0;
	for (size_t at = 0; (at = text.find("BMediaTrack::ReadFrames error -- ", at)) != std::string::npos;
		at++)
		lines++;
	EXPECT_EQ(int64(lines), failures);
	EXPECT_EQ(size_t(std::count(text.begin(), text.end(), '\n')), lines);
}

struct BadInputCase {
	const char* what;
	const char* file;
	status_t status;
	const char* printed;   // by the constructor
	int64 frames;          // when it opens: the count, or -1 for any count above 0
	// When it opens: nullptr when every frame must decode; else the line each
	// frame prints instead.
	const char* readLine;
};

const BadInputCase kBadInputCases[] = {
	{"no video stream", "audio_only.m4a", B_ERROR, "", 0, nullptr},
	{"a cover picture only", "cover.flac", B_ERROR, "", 0, nullptr},
	{"a video track without frames", "init_only.mp4", B_MEDIA_NO_FRAMES,
		"BMediaTrack::CountFrames error -- Movie has no frames\n", 0, nullptr},
	{"zero bytes", "empty.mp4", B_MEDIA_EMPTY_FILE,
		"cannot contruct BMediaFile object -- Movie file is empty\n", 0, nullptr},
	{"text named .mp4", "text.mp4", B_MEDIA_NOT_A_MOVIE,
		"cannot contruct BMediaFile object -- Not a movie file\n", 0, nullptr},
	{"cut short, index at the end", "cut.mp4", B_MEDIA_TRUNCATED,
		"cannot contruct BMediaFile object -- Movie file is cut short\n", 0, nullptr},
	// The index promises 100 frames; the frames that are there are read.
	{"cut short, index first", "cut_indexed.mp4", B_OK, "", -1, nullptr},
	{"cut short without an index", "cut.avi", B_OK, "", -1, nullptr},
	{"a decoder that does not open", "bad_extradata.mp4", B_OK, "", 25,
		"error with BMediaTrack::DecodedFormat() -- Decoder cannot read this stream's setup\n"},
	{"a colour matrix out of range", "bad_matrix.mov", B_OK, "", 10, nullptr},
	{"timestamps near both 64-bit limits", "wrapped_ts.mkv", B_OK, "", 100, nullptr},
};

TEST(MovieDecomposer, BadInputOpensWithWhatCanBeReadOrIsRefusedInOneLine)
{
	for (const BadInputCase& test : kBadInputCases) {
		CapturedOutput opening;
		MovieDecomposer decomposer(media_fixtures::Ref(test.file));
		EXPECT_EQ(decomposer.InitCheck(), test.status) << test.what;
		EXPECT_EQ(opening.Text(), test.printed) << test.what;
		if (decomposer.InitCheck() != B_OK)
			continue;
		int64 count = decomposer.CountFrames();
		if (test.frames >= 0)
			EXPECT_EQ(count, test.frames) << test.what;
		else
			EXPECT_GT(count, 0) << test.what;
		std::vector<int64> order(size_t(std::max<int64>(count, 0)));
		std::iota(order.begin(), order.end(), 0);
		std::shuffle(order.begin(), order.end(), std::mt19937(15));
		for (int64 frame : order) {
			CapturedOutput reading;
			std::unique_ptr<BBitmap> bitmap(decomposer.GetBitmap(frame));
			if (!test.readLine) {
				EXPECT_TRUE(bitmap && bitmap->IsValid()) << test.what << ": frame " << frame;
				EXPECT_EQ(reading.Text(), "") << test.what << ": frame " << frame;
			} else {
				EXPECT_FALSE(bitmap) << test.what << ": frame " << frame;
				EXPECT_EQ(reading.Text(), test.readLine) << test.what << ": frame " << frame;
			}
		}
	}
}

// 917 bytes of a damaged FLV announce a 7439 x 33152 picture: it opens, and
// each frame is refused in one line before anything of that size is made.
TEST(MovieDecomposer, APictureTooLargeIsRefusedFrameByFrame)
{
	entry_ref ref;
	ref.set_directory_path(CADRELLE_FUZZ_CORPUS);
	ref.set_name("flv-picture-7439x33152.flv");
	MovieDecomposer decomposer(ref);
	ASSERT_EQ(decomposer.InitCheck(), B_OK);
	ASSERT_GT(decomposer.CountFrames(), 0);
	CapturedOutput reading;
	std::unique_ptr<BBitmap> bitmap(decomposer.GetBitmap(0));
	EXPECT_FALSE(bitmap);
	EXPECT_EQ(reading.Text(), "error with BMediaTrack::DecodedFormat() -- Picture too large "
		"(more than 16384 x 8192 pixels)\n");
}

TEST(MovieDecomposer, TimestampsNearTheLimitsGiveTheSameFrames)
{
	// The same stream as h264.mp4, its clusters moved to the ends of the
	// 64-bit range.
	media_fixtures::Reference reference;
	ASSERT_TRUE(reference.Load("h264"));
	MovieDecomposer decomposer(media_fixtures::Ref("wrapped_ts.mkv"));
	ASSERT_EQ(decomposer.InitCheck(), B_OK);
	ASSERT_EQ(decomposer.CountFrames(), reference.frames);
	for (int64 frame : {int64(99), int64(0), int64(41), int64(40), int64(80), int64(1)}) {
		std::unique_ptr<BBitmap> bitmap(decomposer.GetBitmap(frame));
		ASSERT_TRUE(bitmap) << frame;
		EXPECT_LE(media_fixtures::MeanDifference(static_cast<const uint8*>(bitmap->Bits()),
			bitmap->BytesPerRow(), reference.Frame(frame), reference.width, reference.height),
			media_fixtures::kTolerance) << frame;
	}
}

// Runs on the first two of this thread's processors, or on all of them, while
// it lives: the decoders choose their threads by what they may run on.
class Processors {
public:
	explicit Processors(bool two)
	{
		fSaved = sched_getaffinity(0, sizeof fAll, &fAll) == 0;
		if (!fSaved || !two)
			return;
		cpu_set_t wanted;
		CPU_ZERO(&wanted);
		for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; cpu++) {
			if (CPU_ISSET(cpu, &fAll)) {
				CPU_SET(cpu, &wanted);
				taken++;
			}
		}
		sched_setaffinity(0, sizeof wanted, &wanted);
	}
	~Processors()
	{
		if (fSaved)
			sched_setaffinity(0, sizeof fAll, &fAll);
	}

private:
	cpu_set_t fAll;
	bool fSaved = false;
};

// A damaged AV1 WebM on whose errors libdav1d 1.0's frame threads, flushed
// for a seek, waited for ever on two cores (5 runs in 6): every read ends,
// in every order, on two cores and on all. Opening decodes its last GOP; 12
// is reached by a seek after that.
TEST(MovieDecomposer, ADamagedAV1MovieEndsOnTwoCoresAndOnAll)
{
	entry_ref ref;
	ref.set_directory_path(CADRELLE_FUZZ_CORPUS);
	ref.set_name("av1-flushed-with-a-picture-in-error.webm");
	for (bool two : {true, false}) {
		Processors processors(two);
		Watchdog watchdog(two ? "the damaged AV1 movie on two cores"
			: "the damaged AV1 movie on all cores", std::chrono::seconds(120));
		for (int run = 0; run < 8; run++) {
			CapturedOutput output;
			MovieDecomposer decomposer(ref);
			ASSERT_EQ(decomposer.InitCheck(), B_OK);
			int64 count = decomposer.CountFrames();
			ASSERT_GT(count, 12);
			std::vector<int64> order = {12, 0};
			for (int64 frame = 0; frame < count; frame++)
				order.push_back(frame);
			for (int64 frame = count - 1; frame >= 0; frame--)
				order.push_back(frame);
			int64 failures = 0;
			for (int64 frame : order) {
				std::unique_ptr<BBitmap> bitmap(decomposer.GetBitmap(frame));
				failures += bitmap ? 0 : 1;
			}
			// A frame that does not decode says so in one line.
			std::string text = output.Text();
			EXPECT_EQ(int64(std::count(text.begin(), text.end(), '\n')), failures);
		}
	}
}

} // namespace
