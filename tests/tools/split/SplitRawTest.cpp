// cadrelle-split --info and --raw: what it prints, the frames it writes and
// their order, and how it fails: one line on standard error naming the movie
// or the frame, exit status 1, nothing on standard output that was not asked
// for.

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MediaFixtures.h"
#include "SplitProcess.h"

namespace {

using media_fixtures::Path;
using media_fixtures::Reference;

using split_process::Result;

// The fixtures' names and the arguments here hold no shell characters.
Result Split(const std::string& movie, const std::string& arguments)
{
	return split_process::Run(Path(movie) + " " + arguments, Path("split-raw"));
}

// Counts newline characters, not pieces of text: a message without a final newline counts as 0 and
// so fails the one-line check in FailsInOneLineWithStatusOne.
size_t Lines(const std::string& text)
{
	return size_t(std::count(text.begin(), text.end(), '\n'));
}

TEST(SplitRaw, InfoGivesCountAndShownSize)
{
	struct Movie {
		const char* file;
		const char* reference;
	};
	for (Movie movie : {Movie{"h264.mp4", "h264"}, Movie{"rotate90.mp4", "rotate90"},
			 Movie{"odd.webm", "odd"}, Movie{"vfr.mkv", "vfr"}}) {
		const char* name = movie.reference;
		Reference reference;
		// The expected numbers come from the reference, so a failed load ends the whole test here
		// and the remaining movies are not tried.
		ASSERT_TRUE(reference.Load(name)) << name;
		Result result = Split(movie.file, "--info");
		EXPECT_EQ(result.status, 0) << name;
		EXPECT_EQ(result.err, "") << name;
		// The whole output is compared, so an extra line, another order of the three lines or a
		// missing last newline fails too.
		EXPECT_EQ(result.out, "frames " + std::to_string(reference.frames) + "\nwidth "
			+ std::to_string(reference.width) + "\nheight " + std::to_string(reference.height)
			+ "\n") << name;
	}
}

TEST(SplitRaw, WritesTheListedFramesInTheOrderListed)
{
	Reference reference;
	ASSERT_TRUE(reference.Load("h264"));
	// Four bytes a pixel and no padding between rows, which is why the stride passed below is
	// width * 4. The cast comes first so that the product is computed in size_t.
	const size_t frameSize = size_t(reference.width) * reference.height * 4;
	struct Case {
		const char* list;
		std::vector<int64> frames;
	};
	// Ranges include both ends: "0,7,2,10-13" stands for 7 frames, and "41-41" for one. Lists that
	// go backwards, such as "99,50,0", show that the frames are neither sorted nor written in
	// movie order.
	const Case cases[] = {
		{"0,7,2,10-13", {0, 7, 2, 10, 11, 12, 13}},
		{"99,50,0", {99, 50, 0}},
		{"41-41,40", {41, 40}},
	};
	for (const Case& test : cases) {
		Result result = Split("h264.mp4", std::string("--raw --frames ") + test.list);
		EXPECT_EQ(result.status, 0) << test.list;
		EXPECT_EQ(result.err, "") << test.list;
		// Must stop the test on a mismatch: the loop below reads at i * frameSize and would run
		// past the end of a shorter output.
		ASSERT_EQ(result.out.size(), test.frames.size() * frameSize) << test.list;
		for (size_t i = 0; i < test.frames.size(); i++) {
			const uint8* picture = reinterpret_cast<const uint8*>(result.out.data()) + i * frameSize;
			int64 frame = test.frames[i];
			double own = media_fixtures::MeanDifference(picture, int32(reference.width * 4),
				reference.Frame(frame), reference.width, reference.height);
			EXPECT_LE(own, media_fixtures::kTolerance) << test.list << ": frame " << frame;
			// Neighbouring frames can look so alike that the wrong one also passes the tolerance.
			// The picture must therefore be strictly closer to its own frame than to the one
			// before and the one after, which catches a seek that is off by one. The fixture's
			// neighbouring frames have to differ for this to hold.
			for (int64 other : {frame - 1, frame + 1}) {
				// The first and last frames have one neighbour only: for frame 0, -1 is skipped
				// and 1 is compared.
				if (other < 0 || other >= reference.frames)
					continue;
				EXPECT_LT(own, media_fixtures::MeanDifference(picture, int32(reference.width * 4),
					reference.Frame(other), reference.width, reference.height))
					<< test.list << ": frame " << frame;
			}
			EXPECT_TRUE(media_fixtures::OpaqueEverywhere(picture, int32(reference.width * 4),
				reference.width, reference.height));
		}
	}
}

TEST(SplitRaw, WithoutAListWritesEveryFrame)
{
	Reference reference;
	ASSERT_TRUE(reference.Load("mjpeg"));
	Result result = Split("mjpeg.avi", "--raw");
	EXPECT_EQ(result.status, 0);
	EXPECT_EQ(result.err, "");
	const size_t frameSize = size_t(reference.width) * reference.height * 4;
	ASSERT_EQ(result.out.size(), size_t(reference.frames) * frameSize);
	// The picture at position n is compared with reference frame n, so this checks the order as
	// well as the number of frames.
	for (int64 frame = 0; frame < reference.frames; frame++) {
		EXPECT_LE(media_fixtures::MeanDifference(
			reinterpret_cast<const uint8*>(result.out.data()) + size_t(frame) * frameSize,
			int32(reference.width * 4), reference.Frame(frame), reference.width,
			reference.height), media_fixtures::kTolerance) << "frame " << frame;
	}
}

struct FailureCase {
	const char* movie;
	const char* arguments;
	// What the one line on standard error says, in part.
	std::vector<std::string> says;
	size_t framesWritten;   // of 320x240, before the failure
};

TEST(SplitRaw, FailsInOneLineWithStatusOne)
{
	// In "3,100" frame 3 exists, yet nothing may be written: the 100 frames are numbered 0 to 99,
	// and a number outside them has to fail before the first frame goes out. A frame that fails in
	// decoding is different: with "9,10,11" frame 9 is already out when 10 fails, and 11 must not
	// follow.
	const FailureCase cases[] = {
		{"text.mp4", "--info", {"text.mp4", "cannot open movie", "Not a movie file"}, 0},
		{"empty.mp4", "--raw", {"empty.mp4", "Movie file is empty"}, 0},
		{"no-such-movie.mp4", "--raw", {"no-such-movie.mp4", "No such file or directory"}, 0},
		{"rawvideo.avi", "--info", {"rawvideo.avi", "uncompressed video is not read"}, 0},
		{"audio_only.m4a", "--raw", {"audio_only.m4a", "no video track"}, 0},
		{"h264.mp4", "--raw --frames 3,100", {"h264.mp4", "frame 100", "100 frames"}, 0},
		{"bad_frame.avi", "--raw --frames 9,10,11",
			{"bad_frame.avi", "frame 10 cannot be decoded",
				"BMediaTrack::ReadFrames error -- Frame could not be decoded"}, 1},
		{"unknown_codec.mkv", "--info",
			{"unknown_codec.mkv", "frame 0 cannot be decoded", "No decoder for this media"}, 0},
	};
	for (const FailureCase& test : cases) {
		Result result = Split(test.movie, test.arguments);
		std::string what = std::string(test.movie) + " " + test.arguments;
		EXPECT_EQ(result.status, 1) << what;
		EXPECT_EQ(Lines(result.err), 1u) << what << ": " << result.err;
		// Each part is searched for on its own, so the wording between the parts and their order
		// are left open.
		for (const std::string& part : test.says)
			EXPECT_NE(result.err.find(part), std::string::npos) << what << ": " << result.err;
		// One frame is 320 * 240 * 4 = 307200 bytes. With framesWritten 0 standard output must be
		// empty, which also rules out a partly written frame.
		EXPECT_EQ(result.out.size(), test.framesWritten * 320 * 240 * 4) << what;
	}
}

// The decoder's own lines about the damaged frames of cut.avi ("[mpeg4 @ ...]
// ac-tex damaged") reach standard error only when asked for, and never change
// what is written.
TEST(SplitRaw, TheLibrariesLinesShowOnlyWhenAskedFor)
{
	Result plain = Split("cut.avi", "--raw");
	EXPECT_EQ(plain.status, 0);
	EXPECT_EQ(plain.err, "");
	ASSERT_GT(plain.out.size(), 0u);
	struct Case {
		const char* arguments;
		const char* environment;   // CADRELLE_MEDIA_LOG, or nullptr
		bool shown;
	};
	const Case cases[] = {
		{"--raw -v", nullptr, true},
		{"--raw --verbose", nullptr, true},
		{"--raw", "error", true},
		{"--raw", "yes", true},
		{"--raw", "0", false},
		{"--raw", "", false},
	};
	for (const Case& test : cases) {
		std::string what = std::string(test.arguments) + " CADRELLE_MEDIA_LOG="
			+ (test.environment ? test.environment : "(unset)");
		if (test.environment)
			setenv("CADRELLE_MEDIA_LOG", test.environment, 1);
		Result result = Split("cut.avi", test.arguments);
		unsetenv("CADRELLE_MEDIA_LOG");
		EXPECT_EQ(result.status, 0) << what;
		EXPECT_EQ(result.out == plain.out, true) << what;
		EXPECT_EQ(result.err.find("[mpeg4 @ ") != std::string::npos, test.shown)
			<< what << ": " << result.err;
	}
}

// A movie whose first frame does not decode opens for --info and --info
// --json alike, with the same count and size (its colours unknown), and
// that frame fails with one reason whichever way it is read.
TEST(SplitRaw, InfoAndJsonAgreeAndAFrameFailsForOneReason)
{
	Result info = Split("bad_first_frame.avi", "--info");
	EXPECT_EQ(info.status, 0) << info.err;
	EXPECT_EQ(info.out, "frames 50\nwidth 320\nheight 240\n");
	Result json = Split("bad_first_frame.avi", "--info --json");
	EXPECT_EQ(json.status, 0) << json.err;
	EXPECT_EQ(json.err, "");
	for (const char* field : {"\"frames\": 50,", "\"width\": 320,", "\"height\": 240,",
			 "\"matrix\": null,", "\"range\": null"})
		EXPECT_NE(json.out.find(field), std::string::npos) << field << " in " << json.out;
	const std::string reason = "bad_first_frame.avi: frame 0 cannot be decoded: "
		"BMediaTrack::ReadFrames error -- Frame could not be decoded\n";
	for (const char* arguments : {"--raw --frames 0", "--raw --keyframes", "--raw --scenes",
			 "--raw --every 7"}) {
		Result result = Split("bad_first_frame.avi", arguments);
		EXPECT_EQ(result.status, 1) << arguments;
		EXPECT_EQ(Lines(result.err), 1u) << arguments << ": " << result.err;
		EXPECT_NE(result.err.find(reason), std::string::npos) << arguments << ": " << result.err;
	}
}

// An output that cannot take the last bytes as it is closed fails the run,
// in one line.
TEST(SplitRaw, OutputThatCannotBeClosedFails)
{
	for (const char* arguments : {"--info", "--info --json"}) {
		std::string err = Path("split-raw-closed") + ".err";
		std::string command = std::string(CADRELLE_SPLIT) + " " + Path("h264.mp4") + " "
			+ arguments + " >/dev/full 2>" + split_process::Quote(err);
		int status = system(command.c_str());
		EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1) << arguments;
		EXPECT_EQ(split_process::Slurp(err),
			"cadrelle-split: standard output: No space left on device\n") << arguments;
	}
}

} // namespace
