// MovieDecomposer's track choice and failure handling, with the lines it
// prints to standard output.

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include <Bitmap.h>
#include <MovieDecomposer.h>

#include "MediaFixtures.h"

namespace {

// Collects what is written to standard output while it lives.
class CapturedOutput {
public:
	CapturedOutput()
	{
		fflush(stdout);
		fFile = tmpfile();
		fSaved = dup(STDOUT_FILENO);
		dup2(fileno(fFile), STDOUT_FILENO);
	}
	~CapturedOutput() { Text(); fclose(fFile); }

	std::string Text()
	{
		if (fSaved >= 0) {
			fflush(stdout);
			dup2(fSaved, STDOUT_FILENO);
			close(fSaved);
			fSaved = -1;
			rewind(fFile);
			char buffer[4096];
			size_t length;
			while ((length = fread(buffer, 1, sizeof(buffer), fFile)) > 0)
				fText.append(buffer, length);
		}
		return fText;
	}

private:
	FILE* fFile;
	int fSaved;
	std::string fText;
};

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

} // namespace
