// The export engine over real movies: the files it writes with many frames
// encoded at once are those one frame at a time gives, byte for byte, in
// every format; what its caller hears comes in the order the frames were
// added, and a caller that stops leaves no later file and no temporary one.

#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <Bitmap.h>
#include <BitmapStream.h>
#include <DataIO.h>
#include <FrameExport.h>
#include <MovieDecomposer.h>
#include <OutputFormats.h>
#include <TranslatorRoster.h>

#include "MediaFixtures.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path)
{
	std::ifstream file(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::set<std::string> Names(const fs::path& folder)
{
	std::set<std::string> names;
	for (const fs::directory_entry& entry : fs::directory_iterator(folder))
		names.insert(entry.path().filename().string());
	return names;
}

class FrameExportTest : public ::testing::Test {
protected:
	// On one core the decoder runs on the reading thread alone, and the
	// engine's threads, given here, are all the threads there are: the
	// thread sanitizer then watches them, and not the library's frame
	// threads, whose hand-over it cannot see into. The files are the same
	// on any number of cores.
	static void SetUpTestSuite()
	{
		cpu_set_t set;
		ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
		for (int cpu = 0; cpu < CPU_SETSIZE; cpu++) {
			if (CPU_ISSET(cpu, &set)) {
				CPU_ZERO(&set);
				CPU_SET(cpu, &set);
				break;
			}
		}
		ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
	}

	void SetUp() override
	{
		char pattern[] = "/tmp/frame_export.XXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		fFolder = pattern;
	}

	void TearDown() override { fs::remove_all(fFolder); }

	std::string PathOf(int64 frame) const { return (fFolder / std::to_string(frame)).string(); }

	// The file of one frame as a run of one frame at a time makes it: the
	// frame decoded, then translated.
	static std::string OneAtATime(MovieDecomposer* decomposer, int64 frame,
		const OutputFormat& format)
	{
		BBitmap* bitmap = decomposer->GetBitmap(frame);
		if (!bitmap)
			return std::string();
		BMallocIO file;
		BBitmapStream stream(bitmap);
		if (BTranslatorRoster::Default()->Translate(format.translator, &stream, nullptr, &file,
				format.type) != B_OK)
			return std::string();
		return std::string(static_cast<const char*>(file.Buffer()), file.BufferLength());
	}

	fs::path fFolder;
};

TEST_F(FrameExportTest, ManyAtOnceWriteWhatOneAtATimeWrites)
{
	MovieDecomposer decomposer(media_fixtures::Ref("h264.mkv"));
	ASSERT_EQ(decomposer.InitCheck(), B_OK);
	// Out of order, with a repeat: each is written as asked.
	const std::vector<int64> frames = {0, 1, 2, 3, 9, 5, 37, 38, 99, 3};
	for (const OutputFormat& format : OutputFormats::List()) {
		SCOPED_TRACE(format.name);
		for (int threads : {1, 4}) {
			SCOPED_TRACE(threads);
			fs::remove_all(fFolder);
			fs::create_directories(fFolder);
			std::vector<int64> told;
			std::vector<std::string> digests;
			FrameExport::Options options;
			options.threads = threads;
			options.digest = [](const void* bytes, size_t size) {
				return std::to_string(size) + ":" + std::to_string(
					static_cast<const uint8*>(bytes)[size / 2]);
			};
			FrameExport run(&decomposer, format.translator, format.type, options,
				[&](const FrameExport::Outcome& outcome) {
					EXPECT_EQ(outcome.failed, FrameExport::kNoStep) << outcome.frame;
					EXPECT_TRUE(outcome.hasFacts);
					EXPECT_EQ(outcome.facts.frame, outcome.frame);
					told.push_back(outcome.frame);
					digests.push_back(outcome.digest);
					return true;
				});
			for (size_t i = 0; i < frames.size(); i++)
				ASSERT_TRUE(run.Add(frames[i], PathOf(frames[i]) + "_" + std::to_string(i)));
			EXPECT_EQ(run.Finish(), B_OK);
			EXPECT_EQ(told, frames);

			MovieDecomposer reference(media_fixtures::Ref("h264.mkv"));
			for (size_t i = 0; i < frames.size(); i++) {
				std::string bytes = Slurp(PathOf(frames[i]) + "_" + std::to_string(i));
				std::string expected = OneAtATime(&reference, frames[i], format);
				ASSERT_FALSE(expected.empty());
				EXPECT_TRUE(bytes == expected) << "frame " << frames[i];
				EXPECT_EQ(digests[i], std::to_string(expected.size()) + ":"
					+ std::to_string(uint8(expected[expected.size() / 2])));
			}
			EXPECT_EQ(Names(fFolder).size(), frames.size()) << "a temporary file is left";
		}
	}
}

// Failures are told in their place; a caller that ends the run there gets
// no file of a later frame, though they were decoded and encoded already.
TEST_F(FrameExportTest, FailuresComeInOrderAndAStopCommitsNothingLater)
{
	const OutputFormat png = OutputFormats::List().front();
	MovieDecomposer decomposer(media_fixtures::Ref("bad_frame.avi"));
	ASSERT_EQ(decomposer.InitCheck(), B_OK);
	fs::create_directories(fFolder / "2");  // a folder where frame 2's file would go

	struct Case {
		const char* what;
		bool emptyOnFailure;
		bool stopAtDecode;
		std::vector<FrameExport::Step> told;
		std::set<std::string> left;
	} cases[] = {
		{"each fails alone, leaving an empty file", true, false,
			{FrameExport::kNoStep, FrameExport::kOpen, FrameExport::kNoStep, FrameExport::kDecode,
				FrameExport::kNoStep, FrameExport::kNoStep},
			{"1", "2", "9", "10", "11", "12"}},
		{"each fails alone, leaving nothing", false, false,
			{FrameExport::kNoStep, FrameExport::kOpen, FrameExport::kNoStep, FrameExport::kDecode,
				FrameExport::kNoStep, FrameExport::kNoStep},
			{"1", "2", "9", "11", "12"}},
		{"the first frame that does not decode ends it", false, true,
			{FrameExport::kNoStep, FrameExport::kOpen, FrameExport::kNoStep, FrameExport::kDecode},
			{"1", "2", "9"}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		for (const std::string& name : Names(fFolder)) {
			if (name != "2")
				fs::remove(fFolder / name);
		}
		std::vector<FrameExport::Step> told;
		FrameExport::Options options;
		options.threads = 3;
		options.emptyOnFailure = c.emptyOnFailure;
		options.whyUndecoded = [] { return std::string("damaged"); };
		{
			FrameExport run(&decomposer, png.translator, png.type, options,
				[&](const FrameExport::Outcome& outcome) {
					told.push_back(outcome.failed);
					if (outcome.failed == FrameExport::kDecode) {
						EXPECT_EQ(outcome.frame, 10);
						EXPECT_EQ(outcome.reason, "damaged");
						EXPECT_EQ(fs::exists(fFolder / "10"), c.emptyOnFailure);
						// No later frame has its name yet.
						EXPECT_FALSE(fs::exists(fFolder / "11"));
						return !c.stopAtDecode;
					}
					if (outcome.failed == FrameExport::kOpen) {
						EXPECT_EQ(outcome.status, B_IS_A_DIRECTORY);
					}
					return true;
				});
			// Whether the adds after frame 10 still find the run going
			// depends on how far the encoding got meanwhile.
			for (int64 frame : {1, 2, 9, 10, 11, 12}) {
				if (!run.Add(frame, PathOf(frame)))
					break;
			}
			EXPECT_EQ(run.Finish(), c.stopAtDecode ? B_INTERRUPTED : B_OK);
		}
		EXPECT_EQ(told, c.told);
		EXPECT_EQ(Names(fFolder), c.left);
		if (c.emptyOnFailure) {
			EXPECT_EQ(fs::file_size(fFolder / "10"), 0u);
		}
		EXPECT_TRUE(fs::is_directory(fFolder / "2"));
	}
}

// Only the frames the decoder flags key are written; the others are told
// as such, and leave nothing.
TEST_F(FrameExportTest, KeyFramesOnlyLeavesTheOthersOut)
{
	const OutputFormat png = OutputFormats::List().front();
	MovieDecomposer decomposer(media_fixtures::Ref("h264.mkv"));
	ASSERT_EQ(decomposer.InitCheck(), B_OK);
	FrameExport::Options options;
	options.keyFramesOnly = true;
	std::vector<int64> written;
	std::vector<int64> left;
	FrameExport run(&decomposer, png.translator, png.type, options,
		[&](const FrameExport::Outcome& outcome) {
			(outcome.failed == FrameExport::kNoStep ? written : left).push_back(outcome.frame);
			EXPECT_TRUE(outcome.failed == FrameExport::kNoStep
				|| outcome.failed == FrameExport::kNotKey);
			EXPECT_EQ(outcome.failed == FrameExport::kNoStep, outcome.facts.key);
			return true;
		});
	for (int64 frame = 0; frame < 30; frame++)
		ASSERT_TRUE(run.Add(frame, PathOf(frame)));
	EXPECT_EQ(run.Finish(), B_OK);
	ASSERT_FALSE(written.empty());
	EXPECT_EQ(written.front(), 0);
	EXPECT_EQ(written.size() + left.size(), 30u);
	std::set<std::string> names;
	for (int64 frame : written)
		names.insert(std::to_string(frame));
	EXPECT_EQ(Names(fFolder), names);
}

} // namespace
