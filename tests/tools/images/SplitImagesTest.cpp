// cadrelle-split writing image files: the formats it offers, the names it
// gives the files, and that what it writes is the frame itself.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "SplitFixture.h"

namespace {

namespace fs = std::filesystem;

using split_process::Result;
using split_process::Quote;
using split_process::Slurp;

class SplitImages : public split_process::SplitOutputSuite {
protected:
	static void SetUpTestSuite()
	{
		ASSERT_TRUE(MakeSuiteFolder("split_images"));
		// Eight frames whose pictures all differ, at a size no codec pads.
		sMovie = Movie("clip.mkv");
		ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc2=size=96x64:rate=25 -frames:v 8 -threads 1 -c:v ffv1 "
						   "-pix_fmt yuv444p " + Quote(sMovie)))
			<< "the ffmpeg command-line tool is needed";
	}

	inline static std::string sMovie;
};

TEST_F(SplitImages, ListsTheRosterFormatsInOrder)
{
	Result result = Split("--list-formats");
	ASSERT_EQ(result.status, 0) << result.err;
	EXPECT_EQ(result.out,
		"PNG image\tpng\nJPEG image\tjpg\nWebP image\twebp\nTIFF image\ttif\n"
		"BMP image\tbmp\nTarga image\ttga\nPPM image\tppm\nQOI image\tqoi\n");
}

TEST_F(SplitImages, NamesFilesAsTheListDoesInTheChosenFormat)
{
	struct Case {
		const char* options;
		std::set<std::string> names;
		std::string magic;  // how each file must begin
	} cases[] = {
		{"--frames 0-2", {"0.png", "1.png", "2.png"}, "\x89PNG\r\n\x1a\n"},
		{"--format PNG --every 3 --prefix shot_ --initial-number 98",
			{"shot_98.png", "shot_101.png", "shot_104.png"}, "\x89PNG"},
		{"--format 'jpeg image' --frames 7", {"7.jpg"}, "\xff\xd8\xff"},
		{"--format .JPEG --frames 7", {"7.jpg"}, "\xff\xd8\xff"},
		{"--format webp --frames 1 --suffix .img", {"1.img"}, "RIFF"},
		{"--format tiff --frames 1", {"1.tif"}, "II*"},
		{"--format bmp --frames 1 --prefix f", {"f1.bmp"}, "BM"},
		{"--format tga --frames 1 --suffix ''", {"1"}, ""},
		{"--format ppm --frames 1", {"1.ppm"}, "P6"},
		{"--format qoi --frames 1", {"1.qoi"}, "qoif"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.options);
		fs::remove_all(fOut);
		fs::create_directories(fOut);
		Result result = Split(Quote(sMovie) + " --out " + Quote(fOut.string()) + " " + c.options);
		ASSERT_EQ(result.status, 0) << result.err;
		EXPECT_EQ(result.out, "");
		EXPECT_EQ(Written(), c.names);
		for (const std::string& name : c.names) {
			std::string content = Slurp((fOut / name).string());
			EXPECT_GT(content.size(), 54u);
			EXPECT_EQ(content.substr(0, c.magic.size()), c.magic) << name;
		}
	}
}

// A lossless file holds exactly the frame that --raw gives for that number,
// as an independent decoder reads it back.
TEST_F(SplitImages, LosslessFilesHoldTheFrameItself)
{
	Result raw = Split(Quote(sMovie) + " --raw --frames 5");
	ASSERT_EQ(raw.status, 0) << raw.err;
	ASSERT_EQ(raw.out.size(), size_t(96 * 64 * 4));
	for (const char* format : {"png", "tiff", "bmp", "qoi", "ppm"}) {
		SCOPED_TRACE(format);
		Result result = Split(Quote(sMovie) + " --out " + Quote(fOut.string()) + " --format "
			+ format + " --frames 5 --suffix ." + format);
		ASSERT_EQ(result.status, 0) << result.err;
		fs::path decoded = fOut / (std::string(format) + ".bgr0");
		ASSERT_EQ(system(("ffmpeg -nostdin -v error -y -i "
							 + Quote((fOut / (std::string("5.") + format)).string())
							 + " -f rawvideo -pix_fmt bgr0 " + Quote(decoded.string()))
							 .c_str()),
			0);
		std::string pixels = Slurp(decoded.string());
		ASSERT_EQ(pixels.size(), raw.out.size());
		size_t differing = 0;
		for (size_t i = 0; i < pixels.size(); i += 4) {
			if (pixels.compare(i, 3, raw.out, i, 3) != 0)
				differing++;
		}
		EXPECT_EQ(differing, 0u);
	}
}

TEST_F(SplitImages, RefusesWhatItCannotDo)
{
	struct Case {
		std::string arguments;
		int status;
		std::string message;  // part of the line on standard error
	} cases[] = {
		{Quote(sMovie) + " --format gif", 2, "no image format \"gif\""},
		{Quote(sMovie) + " --raw --format png", 2, "--format"},
		{"--list-formats " + Quote(sMovie), 2, "--list-formats"},
		{Quote(sMovie) + " --frames 8", 1, "frame 8 is not in the movie"},
		{Quote(sMovie) + " --frames 0 --out " + Quote(sMovie + "/in"), 1,
			sMovie + "/in: cannot be made as a folder"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.arguments);
		Result result = Split(c.arguments);
		EXPECT_EQ(result.status, c.status);
		EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
		EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
	}
	EXPECT_TRUE(Written().empty());
}

// An image is written beside its name and then given it: what was there
// under that name is replaced, never written through (here a link to a
// device that is always full), and the new file is whole.
TEST_F(SplitImages, ReplacesWhatHadTheNameWithTheWholeImage)
{
	fs::create_symlink("/dev/full", fOut / "0.png");
	Result result = Split(Quote(sMovie) + " --frames 0 --out " + Quote(fOut.string()));
	EXPECT_EQ(result.status, 0) << result.err;
	EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(fOut / "0.png")));
	EXPECT_EQ(Written(), std::set<std::string>{"0.png"});
	std::string png = Slurp((fOut / "0.png").string());
	ASSERT_GT(png.size(), 8u);
	EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND");
}

} // namespace
