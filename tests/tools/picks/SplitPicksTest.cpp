// cadrelle-split taking frames by kind (--keyframes), by scene (--scenes)
// and by time (--at), each checked against what ffprobe says of the same
// movie; and a run killed half way, then resumed with --skip-existing.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "SplitFixture.h"
#include "Watchdog.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using split_process::Pieces;
using split_process::Quote;
using split_process::Result;
using split_process::Slurp;

std::string joined(const std::vector<long long>& numbers)
{
	std::string text;
	for (long long number : numbers) {
		if (!text.empty())
			text += ',';
		text += std::to_string(number);
	}
	return text;
}

class SplitPicks : public split_process::SplitOutputSuite {
protected:
	static void SetUpTestSuite()
	{
		ASSERT_TRUE(MakeSuiteFolder("split_picks"));
		const std::string x264 = " -threads 1 -c:v libx264 -preset veryfast -pix_fmt yuv420p ";
		// Groups of 25 pictures, each starting with an IDR picture.
		ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc2=size=320x240:rate=25 -t 3 -bf 3 -g 25 "
						   "-keyint_min 25 -sc_threshold 0" + x264 + Quote(Movie("gop.mp4"))))
			<< "the ffmpeg command-line tool is needed";
		// Open groups: key pictures that are not IDR, with leading B pictures
		// that refer back across them.
		ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc2=size=320x240:rate=25 -t 4 -bf 3 -x264-params "
						   "open-gop=1:keyint=24:min-keyint=24:scenecut=0" + x264
			+ Quote(Movie("open_gop.mkv"))));
		// Three shots of a second each, clearly different.
		ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc2=size=320x240:rate=25:d=1 -f lavfi -i "
						   "smptebars=size=320x240:rate=25:d=1 -f lavfi -i "
						   "mandelbrot=size=320x240:rate=25 -filter_complex "
						   "\"[2]trim=duration=1[m];[0][1][m]concat=n=3:v=1\"" + x264
			+ Quote(Movie("shots.mp4"))));
		// One shot: a slow pan across a still picture, 3 pixels a frame.
		ASSERT_TRUE(Ffmpeg("-f lavfi -i mandelbrot=size=960x480:rate=25 -vf "
						   "\"trim=duration=0.04,loop=100:1,setpts=N/25/TB,"
						   "crop=320:240:x='n*3':y=100\"" + x264 + Quote(Movie("pan.mp4"))));
		// 25 pictures a second, then 10: 58 pictures on the millisecond, the
		// same from every version of the tool (counted, not cut at a time,
		// and stamped in whole milliseconds, not rounded to 1/25 s).
		ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc2=size=320x240:rate=25 -vf "
						   "\"settb=1/1000,setpts='if(lt(N,30),N*40,1200+(N-30)*100)'\" "
						   "-frames:v 58 -enc_time_base:v 1/1000 "
						   "-fps_mode vfr -bf 2 -g 25" + x264
			+ Quote(Movie("vfr.mkv"))));
	}

	// The frames that ffprobe says the decoder flags as key frames.
	static std::vector<long long> ProbedKeyFrames(const std::string& movie)
	{
		std::vector<long long> keys;
		long long frame = 0;
		for (const std::string& line : Pieces(Shell("ffprobe -v error -select_streams v:0 "
													"-show_entries frame=key_frame -of "
													"compact=p=0 " + Quote(movie)),
				 '\n')) {
			if (line.rfind("key_frame=", 0) != 0)
				continue;
			if (line.rfind("key_frame=1", 0) == 0)
				keys.push_back(frame);
			frame++;
		}
		return keys;
	}

	// Each frame's presentation timestamp, as ffprobe gives it.
	static std::vector<long long> ProbedTimestamps(const std::string& movie)
	{
		std::vector<long long> stamps;
		for (const std::string& line : Pieces(Shell("ffprobe -v error -select_streams v:0 "
													"-show_entries frame=pts -of "
													"default=nw=1:nk=1 " + Quote(movie)),
				 '\n')) {
			if (!line.empty())
				stamps.push_back(atoll(line.c_str()));
		}
		return stamps;
	}

	// The frames that a run with --raw and these options writes, by its
	// manifest; the raw bytes in *raw.
	std::vector<long long> Picked(const std::string& movie, const std::string& options,
		std::string* raw = nullptr)
	{
		std::string manifest = (fOut / "picked.csv").string();
		fs::remove(manifest);
		Result result = Split(Quote(Movie(movie)) + " --raw " + options + " --manifest "
			+ Quote(manifest));
		EXPECT_EQ(result.status, 0) << result.err;
		EXPECT_EQ(result.err, "");
		if (raw)
			*raw = result.out;
		std::vector<long long> frames;
		std::vector<std::string> lines = Pieces(Slurp(manifest), '\n');
		for (size_t i = 1; i < lines.size(); i++)
			frames.push_back(atoll(lines[i].c_str()));
		return frames;
	}

};

// The frames the decoder flags as key frames, whole GOPs and open ones, as
// the same pictures a plain read of those frames gives; and --keyframes as a
// filter on the frames --frames and --every take.
TEST_F(SplitPicks, KeyFramesAreTheDecodersOwn)
{
	Watchdog watchdog("--keyframes", 240s);
	std::vector<long long> open = ProbedKeyFrames(Movie("open_gop.mkv"));
	ASSERT_EQ(open, (std::vector<long long>{0, 24, 48, 72, 96}));
	struct Case {
		std::string movie;
		std::string options;
		std::vector<long long> frames;
	} cases[] = {
		{"gop.mp4", "--keyframes", ProbedKeyFrames(Movie("gop.mp4"))},
		{"gop.mp4", "--keyframes", {0, 25, 50}},
		{"open_gop.mkv", "--keyframes", open},
		{"gop.mp4", "--frames 60,10-55,3 --keyframes", {25, 50}},
		{"open_gop.mkv", "--every 8 --keyframes", {0, 24, 48, 72, 96}},
		{"open_gop.mkv", "--every 5 --keyframes", {0}},
		{"open_gop.mkv", "--at 1-2.5 --keyframes", {48}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.movie + " " + c.options);
		std::string keyed;
		EXPECT_EQ(Picked(c.movie, c.options, &keyed), c.frames);
		std::string plain;
		Picked(c.movie, "--frames " + joined(c.frames), &plain);
		EXPECT_TRUE(keyed == plain) << "the key frames are not the frames themselves";
	}
}

// The first frame of each shot of a three-shot movie, none in a slow pan;
// --scenes as a filter on the frames taken.
TEST_F(SplitPicks, ScenesStartAtTheCutsOnly)
{
	Watchdog watchdog("--scenes", 240s);
	// The key frames of the three-shot movie that start its shots.
	std::vector<long long> keyCuts;
	for (long long frame : ProbedKeyFrames(Movie("shots.mp4"))) {
		if (frame == 0 || frame == 25 || frame == 50)
			keyCuts.push_back(frame);
	}
	struct Case {
		std::string movie;
		std::string options;
		std::vector<long long> frames;
	} cases[] = {
		{"shots.mp4", "--scenes", {0, 25, 50}},
		{"shots.mp4", "--scenes 0.2", {0, 25, 50}},
		{"shots.mp4", "--scenes 0.5", {0}},
		{"shots.mp4", "--scenes=0.15 --frames 10-60", {25, 50}},
		{"shots.mp4", "--every 25 --scenes", {0, 25, 50}},
		{"shots.mp4", "--every 2 --scenes", {0, 50}},
		// Not in order: the scenes are found first, then written as asked.
		{"shots.mp4", "--frames 60,50,3,25 --scenes", {50, 25}},
		// Both filters: a key frame that starts a scene.
		{"gop.mp4", "--keyframes --scenes", {0}},
		{"shots.mp4", "--keyframes --scenes", keyCuts},
		{"pan.mp4", "--scenes", {0}},
		{"pan.mp4", "--scenes 0.02", {0}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.movie + " " + c.options);
		EXPECT_EQ(Picked(c.movie, c.options), c.frames);
	}
}

// On a movie whose frame rate changes twice, each moment gives the frame
// shown then by ffprobe's frame times: the last frame starting at or before
// it, to the millisecond of the stream's clock.
TEST_F(SplitPicks, AtTakesTheFrameShownAtEachMoment)
{
	Watchdog watchdog("--at", 240s);
	std::vector<long long> stamps = ProbedTimestamps(Movie("vfr.mkv"));
	ASSERT_EQ(stamps.size(), 58u);
	ASSERT_EQ(Shell("ffprobe -v error -select_streams v:0 -show_entries stream=time_base "
					"-of default=nw=1:nk=1 " + Quote(Movie("vfr.mkv"))),
		"1/1000\n");
	// A moment in milliseconds as --at takes it, in seconds or M:SS.mmm.
	auto moment = [](long long ms, bool clock) {
		char text[32];
		if (clock)
			snprintf(text, sizeof text, "%lld:%02lld.%03lld", ms / 60000, ms / 1000 % 60,
				ms % 1000);
		else
			snprintf(text, sizeof text, "%lld.%03lld", ms / 1000, ms % 1000);
		return std::string(text);
	};
	auto shown_at = [&](long long ms) {
		return (long long)(std::upper_bound(stamps.begin(), stamps.end(), stamps[0] + ms)
			- stamps.begin()) - 1;
	};
	// At every frame's start, a millisecond before it and half way through.
	std::vector<long long> moments;
	for (size_t i = 0; i < stamps.size(); i += 3) {
		long long start = stamps[i] - stamps[0];
		moments.push_back(start);
		if (start > 0)
			moments.push_back(start - 1);
		if (i + 1 < stamps.size())
			moments.push_back((start + stamps[i + 1] - stamps[0]) / 2);
	}
	std::string list;
	std::vector<long long> expected;
	for (size_t i = 0; i < moments.size(); i++) {
		if (!list.empty())
			list += ',';
		list += moment(moments[i], i % 2 == 1);
		expected.push_back(shown_at(moments[i]));
	}
	EXPECT_EQ(Picked("vfr.mkv", "--at " + list), expected);

	struct Case {
		std::string times;
		std::vector<long long> frames;
	} cases[] = {
		// Every frame shown from the first moment up to, not including, the
		// second: frame 33 starts at 1.5, frame 31 at 1.3.
		{"1.1-1.5", {27, 28, 29, 30, 31, 32}},
		{"1.2-1.3", {30}},
		{"1.2-1.301", {30, 31}},
		// Moments 0.25 s apart, a frame shown at several of them once.
		{"1-2/0.25", {shown_at(1000), shown_at(1250), shown_at(1500), shown_at(1750),
			shown_at(2000)}},
		{"1.2-1.4/0.05", {30, 31, 32}},
		{"0.5", {12}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.times);
		EXPECT_EQ(Picked("vfr.mkv", "--at " + c.times), c.frames);
	}
	// After those of --frames, in the order given.
	EXPECT_EQ(Picked("vfr.mkv", "--frames 3,1 --at 0:01.300,0"),
		(std::vector<long long>{3, 1, shown_at(1300), 0}));
}

TEST_F(SplitPicks, RefusesBadPicksAndWritesNothing)
{
	Watchdog watchdog("bad picks", 120s);
	std::string movie = Quote(Movie("vfr.mkv"));
	std::string out = " --out " + Quote(fOut.string());
	ExpectRefused({
		{movie + out + " --at 4.5", 1, "time 4.5 is beyond the movie (it lasts"},
		{movie + out + " --at 1,2,1:00", 1, "time 1:00 is beyond the movie"},
		{movie + out + " --at 3-9", 1, "time 3-9 is beyond the movie"},
		{movie + out + " --at -1", 2, "bad time \"-1\""},
		{movie + out + " --at 1,-0.5", 2, "bad time \"-0.5\""},
		{movie + out + " --at 1:5", 2, "bad time \"1:5\""},
		{movie + out + " --at 1:75", 2, "bad time \"1:75\""},
		{movie + out + " --at 1.2.3", 2, "bad time"},
		{movie + out + " --at 2-1", 2, "bad time \"2-1\""},
		{movie + out + " --at 1-2/0", 2, "bad time \"1-2/0\""},
		{movie + out + " --at ''", 2, "bad time"},
		{movie + out + " --at 1 --every 2", 2, "--at and --every do not go together"},
		{movie + out + " --scenes 1.5", 2, "--scenes wants a threshold from 0 up to 1"},
		{movie + out + " --scenes=-0.1", 2, "--scenes wants a threshold"},
		{movie + out + " --scenes=x", 2, "--scenes wants a threshold"},
		{movie + " --info --keyframes", 2, "not --info"},
		{movie + " --raw --skip-existing", 2, "--skip-existing goes with image files"},
		// Picks that leave no frame: the key frames are 0, 25 and 50.
		{movie + out + " --keyframes --frames 1-3", 1, "no key frame among the frames taken"},
		{movie + " --raw --keyframes --frames 1-3", 1, "no key frame among the frames taken"},
		{movie + out + " --keyframes --at 0.2", 1, "no key frame among the frames taken"},
		{movie + " --raw --scenes --frames 1-3", 1, "no scene starts among the frames taken"},
	});
}

// A run killed (SIGKILL: no handler runs) while it writes leaves no partial
// image under a final name; run again with --skip-existing, it writes only
// the frames missing, and the folder then holds what one whole run writes.
TEST_F(SplitPicks, SkipExistingResumesAKilledRun)
{
	Watchdog watchdog("--skip-existing", 240s);
	fs::path whole = fOut / "whole";
	fs::path resumed = fOut / "resumed";
	fs::create_directories(whole);
	fs::create_directories(resumed);
	std::string arguments = Quote(Movie("gop.mp4")) + " --format ppm --digits 2 --out ";
	Result reference = Split(arguments + Quote(whole.string()));
	ASSERT_EQ(reference.status, 0) << reference.err;

	int watch = inotify_init1(IN_CLOEXEC);
	ASSERT_GE(watch, 0);
	ASSERT_GE(inotify_add_watch(watch, resumed.c_str(), IN_MOVED_TO), 0);
	pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		std::string command = std::string(CADRELLE_SPLIT) + " " + arguments
			+ Quote(resumed.string()) + " --quiet";
		execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), (char*)nullptr);
		_exit(127);
	}
	// Killed once a few images have their names, while more are on their way.
	int named = 0;
	alignas(inotify_event) char events[4096];
	while (named < 5) {
		ssize_t got = read(watch, events, sizeof events);
		ASSERT_GT(got, 0);
		for (char* at = events; at < events + got;) {
			const inotify_event* event = reinterpret_cast<const inotify_event*>(at);
			named++;
			at += sizeof(inotify_event) + event->len;
		}
	}
	kill(child, SIGKILL);
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	close(watch);
	ASSERT_TRUE(WIFSIGNALED(status));

	size_t before = 0;
	for (const fs::directory_entry& entry : fs::directory_iterator(resumed)) {
		std::string name = entry.path().filename().string();
		if (name[0] == '.')
			continue;  // the image that was being written, under its temporary name
		before++;
		EXPECT_EQ(Slurp(entry.path().string()), Slurp((whole / name).string()))
			<< name << " is not whole";
	}
	ASSERT_GE(before, 5u);
	ASSERT_LT(before, 75u) << "the run ended before it was killed";

	std::string manifest = (fOut / "resumed.csv").string();
	Result again = Split(arguments + Quote(resumed.string()) + " --skip-existing --manifest "
		+ Quote(manifest));
	ASSERT_EQ(again.status, 0) << again.err;
	EXPECT_EQ(Pieces(Slurp(manifest), '\n').size(), 1 + 75 - before);
	for (const fs::directory_entry& entry : fs::directory_iterator(whole)) {
		std::string name = entry.path().filename().string();
		EXPECT_EQ(Slurp((resumed / name).string()), Slurp(entry.path().string())) << name;
	}
}

} // namespace
