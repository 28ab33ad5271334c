// cadrelle-split telling what a movie is and what it wrote: the facts of
// --info --json, the records of a manifest checked against what ffprobe says
// of the same frames and what sha256sum says of the files, and file names
// that sort by frame with --digits.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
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

// One frame as ffprobe reports it.
struct ProbedFrame {
	long long pts = 0;
	char type = '?';
	bool key = false;
};

// A JSON object on one line, or the lines of one, as "key" -> value text
// (strings without their quotes); enough for the flat records written here.
std::map<std::string, std::string> json_fields(const std::string& text)
{
	std::map<std::string, std::string> fields;
	static const std::regex field("\"([a-z_0-9]+)\": (\"([^\"]*)\"|[^,{}\\[\\]\\n]+)");
	for (std::sregex_iterator it(text.begin(), text.end(), field), end; it != end; ++it) {
		const std::smatch& match = *it;
		fields[match[1]] = match[3].matched ? match[3].str() : match[2].str();
	}
	return fields;
}

class SplitRecords : public split_process::SplitOutputSuite {
protected:
	static void SetUpTestSuite()
	{
		ASSERT_TRUE(MakeSuiteFolder("split_records"));
		// I pictures at 0, 25 and 50, B pictures between, 25 a second.
		ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc2=size=320x240:rate=25 -t 3 -threads 1 -c:v libx264 "
						   "-preset veryfast -bf 3 -g 25 -keyint_min 25 -sc_threshold 0 "
						   "-pix_fmt yuv420p " + Quote(Movie("gop.mp4"))))
			<< "the ffmpeg command-line tool is needed";
		// 25 pictures a second, then 10: 58 pictures on the millisecond, the
		// same from every version of the tool (counted, not cut at a time,
		// and stamped in whole milliseconds, not rounded to 1/25 s).
		ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc2=size=320x240:rate=25 -vf "
						   "\"settb=1/1000,setpts='if(lt(N,30),N*40,1200+(N-30)*100)'\" "
						   "-frames:v 58 -enc_time_base:v 1/1000 "
						   "-fps_mode vfr -threads 1 -c:v libx264 -preset veryfast "
						   "-bf 2 -g 25 -pix_fmt yuv420p " + Quote(Movie("vfr.mkv"))));
		// Full-range JPEG pictures, tagged BT.601; untagged high definition.
		ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc2=size=1280x720:rate=10 -frames:v 3 -threads 1 -c:v mjpeg "
						   "-pix_fmt yuvj420p " + Quote(Movie("full.avi"))));
		ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc2=size=1280x720:rate=10 -frames:v 3 -threads 1 -c:v libx264 "
						   "-preset veryfast -pix_fmt yuv420p " + Quote(Movie("hd.mp4"))));
		// Shown a quarter turn from how it is stored.
		std::string rotation = system("ffmpeg -hide_banner -h full 2>/dev/null "
									  "| grep -q -e '^-display_rotation'") == 0
			? "-display_rotation:v:0 90 -i " + Quote(Movie("gop.mp4"))
			: "-i " + Quote(Movie("gop.mp4")) + " -metadata:s:v:0 rotate=90";
		ASSERT_TRUE(Ffmpeg(rotation + " -c copy " + Quote(Movie("turned.mp4"))));
		// Two fields of a 50 Hz pattern woven into each frame, coded as fields.
		ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc2=size=320x240:rate=50 -frames:v 6 -vf "
						   "tinterlace=mode=interleave_top,setfield=tff,format=yuv420p -threads 1 "
						   "-c:v libx264 -preset veryfast -flags +ildct+ilme -x264-params tff=1 "
			+ Quote(Movie("woven.mkv"))));
	}

	static std::vector<ProbedFrame> Probe(const std::string& movie)
	{
		std::vector<ProbedFrame> frames;
		std::string text = Shell("ffprobe -v error -select_streams v:0 -show_entries "
								 "frame=pts,pict_type,key_frame -of compact=p=0 "
			+ Quote(movie));
		for (const std::string& line : Pieces(text, '\n')) {
			if (line.rfind("key_frame=", 0) != 0)
				continue;
			ProbedFrame frame;
			for (const std::string& pair : Pieces(line, '|')) {
				size_t equals = pair.find('=');
				if (equals == std::string::npos)
					continue;
				std::string key = pair.substr(0, equals);
				std::string value = pair.substr(equals + 1);
				if (key == "key_frame")
					frame.key = value == "1";
				else if (key == "pts")
					frame.pts = atoll(value.c_str());
				else if (key == "pict_type" && !value.empty())
					frame.type = value[0];
			}
			frames.push_back(frame);
		}
		return frames;
	}

};

TEST_F(SplitRecords, InfoJsonTellsTheMovie)
{
	Watchdog watchdog("--info --json", 120s);
	// What ffprobe says of the turned movie's display matrix: degrees
	// anticlockwise; the tool tells the turn clockwise.
	std::string probed = Shell("ffprobe -v error -select_streams v:0 -show_entries "
							   "stream_side_data=rotation -of default=nw=1:nk=1 "
		+ Quote(Movie("turned.mp4")));
	int turn = ((-atoi(probed.c_str())) % 360 + 360) % 360;
	ASSERT_NE(turn, 0) << "the turned movie is not turned";
	struct Case {
		std::string movie;
		std::map<std::string, std::string> expected;
	} cases[] = {
		{"gop.mp4", {{"width", "320"}, {"height", "240"}, {"frames", "75"}, {"frame_rate", "25"},
			{"variable_frame_rate", "false"}, {"duration", "3"}, {"rotation", "0"},
			{"mirrored", "false"}, {"matrix", "bt601"}, {"range", "limited"}}},
		{"vfr.mkv", {{"frames", "58"}, {"variable_frame_rate", "true"}, {"time_base", "1/1000"}}},
		{"full.avi", {{"width", "1280"}, {"height", "720"}, {"frames", "3"},
			{"frame_rate", "10"}, {"matrix", "bt601"}, {"range", "full"}}},
		{"hd.mp4", {{"matrix", "bt709"}, {"range", "limited"}}},
		{"turned.mp4", {{"width", "240"}, {"height", "320"}, {"rotation", std::to_string(turn)},
			{"mirrored", "false"}}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.movie);
		Result result = Split(Quote(Movie(c.movie)) + " --info --json");
		ASSERT_EQ(result.status, 0) << result.err;
		EXPECT_EQ(result.err, "");
		ASSERT_EQ(result.out.substr(0, 2), "{\n");
		ASSERT_EQ(result.out.substr(result.out.size() - 2), "}\n");
		std::map<std::string, std::string> fields = json_fields(result.out);
		EXPECT_EQ(fields["movie"], Movie(c.movie));
		EXPECT_EQ(fields["bytes"], std::to_string(fs::file_size(Movie(c.movie))));
		for (const auto& [key, value] : c.expected)
			EXPECT_EQ(fields[key], value) << key;
	}
}

// Each record of a manifest, CSV and JSON alike, says what ffprobe says of
// that frame, and the size and digest of the file as the file system and
// sha256sum give them.
TEST_F(SplitRecords, ManifestRecordsMatchProbeAndFiles)
{
	Watchdog watchdog("manifest records", 240s);
	for (const char* movie : {"gop.mp4", "vfr.mkv"}) {
		SCOPED_TRACE(movie);
		std::vector<ProbedFrame> probed = Probe(Movie(movie));
		ASSERT_GE(probed.size(), 58u);
		fs::remove_all(fOut);
		fs::create_directories(fOut);
		std::string csv = (fOut / "records.csv").string();
		std::string json = (fOut / "records.json").string();
		std::string frames = "0,1,24,25,26,49,50,57,33,2";
		for (const std::string& manifest : {csv, json}) {
			Result result = Split(Quote(Movie(movie)) + " --frames " + frames + " --out "
				+ Quote(fOut.string()) + " --digits 3 --manifest " + Quote(manifest));
			ASSERT_EQ(result.status, 0) << result.err;
		}
		std::vector<std::string> lines = Pieces(Slurp(csv), '\n');
		ASSERT_EQ(lines.size(), 11u);
		EXPECT_EQ(lines[0], "frame,time,pts,time_base,duration,picture_type,key,file,bytes,sha256");
		std::vector<std::string> records;
		for (const std::string& line : Pieces(Slurp(json), '\n')) {
			if (line.find("{\"frame\": ") != std::string::npos)
				records.push_back(line);
		}
		ASSERT_EQ(records.size(), 10u);
		std::map<std::string, std::string> head = json_fields(Slurp(json));
		long long first = probed[0].pts;
		std::vector<std::string> wanted = Pieces(frames, ',');
		for (size_t i = 0; i < wanted.size(); i++) {
			SCOPED_TRACE("frame " + wanted[i]);
			size_t frame = size_t(atoi(wanted[i].c_str()));
			const ProbedFrame& reference = probed[frame];
			std::vector<std::string> cells = Pieces(lines[i + 1], ',');
			ASSERT_EQ(cells.size(), 10u) << lines[i + 1];
			std::map<std::string, std::string> record = json_fields(records[i]);
			char name[16];
			snprintf(name, sizeof name, "%03zu.png", frame);
			fs::path file = fOut / name;
			std::string digest = Shell("sha256sum " + Quote(file.string())).substr(0, 64);
			ASSERT_EQ(digest.size(), 64u);
			std::string seconds = cells[1];
			std::vector<std::string> base = Pieces(head["time_base"], '/');
			ASSERT_EQ(base.size(), 2u);
			double expected = double(reference.pts - first) * atof(base[0].c_str())
				/ atof(base[1].c_str());
			EXPECT_NEAR(atof(seconds.c_str()), expected, 1e-6);
			std::vector<std::string> values = {wanted[i], seconds, std::to_string(reference.pts),
				head["time_base"], cells[4], std::string(1, reference.type),
				reference.key ? "1" : "0", name, std::to_string(fs::file_size(file)), digest};
			EXPECT_EQ(cells, values);
			EXPECT_EQ(record["frame"], wanted[i]);
			EXPECT_EQ(record["time"], seconds);
			EXPECT_EQ(record["pts"], std::to_string(reference.pts));
			EXPECT_EQ(record["duration"], cells[4]);
			EXPECT_EQ(record["picture_type"], std::string(1, reference.type));
			EXPECT_EQ(record["key"], reference.key ? "true" : "false");
			EXPECT_EQ(record["file"], name);
			EXPECT_EQ(record["bytes"], values[8]);
			EXPECT_EQ(record["sha256"], digest);
		}
	}
}

// With --raw, each record says where its frame lies in standard output and
// the digest of exactly those bytes.
TEST_F(SplitRecords, RawManifestLocatesEachFrame)
{
	Watchdog watchdog("raw manifest", 120s);
	std::string csv = (fOut / "raw.csv").string();
	Result result = Split(Quote(Movie("gop.mp4")) + " --raw --frames 3,0,60 --manifest "
		+ Quote(csv));
	ASSERT_EQ(result.status, 0) << result.err;
	const size_t frameSize = 320 * 240 * 4;
	ASSERT_EQ(result.out.size(), 3 * frameSize);
	std::vector<std::string> lines = Pieces(Slurp(csv), '\n');
	ASSERT_EQ(lines.size(), 4u);
	EXPECT_EQ(lines[0], "frame,time,pts,time_base,duration,picture_type,key,offset,bytes,sha256");
	const char* numbers[] = {"3", "0", "60"};
	for (size_t i = 0; i < 3; i++) {
		std::vector<std::string> cells = Pieces(lines[i + 1], ',');
		ASSERT_EQ(cells.size(), 10u);
		EXPECT_EQ(cells[0], numbers[i]);
		EXPECT_EQ(cells[7], std::to_string(i * frameSize));
		EXPECT_EQ(cells[8], std::to_string(frameSize));
		fs::path piece = fOut / "piece";
		FILE* file = fopen(piece.c_str(), "wb");
		ASSERT_NE(file, nullptr);
		fwrite(result.out.data() + i * frameSize, 1, frameSize, file);
		fclose(file);
		EXPECT_EQ(cells[9], Shell("sha256sum " + Quote(piece.string())).substr(0, 64));
	}
}

// --deinterlace: interlaced frames come out other than as decoded, and the
// manifest says of each frame whether it was deinterlaced; progressive
// frames come out as without it. Not with --info.
TEST_F(SplitRecords, DeinterlacedFramesAreRecordedAsSuch)
{
	Watchdog watchdog("deinterlace", 120s);
	struct Case {
		const char* movie;
		const char* cell;  // the manifest's last column
		bool changed;      // the rows differ from those without --deinterlace
	} cases[] = {{"woven.mkv", "1", true}, {"gop.mp4", "0", false}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.movie);
		std::string csv = (fOut / "deinterlaced.csv").string();
		Result plain = Split(Quote(Movie(c.movie)) + " --raw --frames 2,0");
		Result result = Split(Quote(Movie(c.movie)) + " --raw --frames 2,0 --deinterlace "
			"--manifest " + Quote(csv));
		ASSERT_EQ(plain.status, 0) << plain.err;
		ASSERT_EQ(result.status, 0) << result.err;
		ASSERT_EQ(result.out.size(), 2u * 320 * 240 * 4);
		EXPECT_EQ(result.out != plain.out, c.changed);
		std::vector<std::string> lines = Pieces(Slurp(csv), '\n');
		ASSERT_EQ(lines.size(), 3u);
		EXPECT_EQ(lines[0],
			"frame,time,pts,time_base,duration,picture_type,key,offset,bytes,sha256,deinterlaced");
		for (size_t i = 1; i < 3; i++)
			EXPECT_EQ(Pieces(lines[i], ',').back(), c.cell) << lines[i];
	}
	Result info = Split(Quote(Movie("woven.mkv")) + " --info --deinterlace");
	EXPECT_EQ(info.status, 2);
	EXPECT_NE(info.err.find("--deinterlace changes the frames written, not --info"),
		std::string::npos) << info.err;
}

// A manifest named by a link to standard output (as /dev/stdout is) goes
// there; the link stays a link, where a file renamed over it would replace it.
TEST_F(SplitRecords, ManifestNamedByALinkToStandardOutputGoesThere)
{
	Watchdog watchdog("manifest to standard output", 120s);
	fs::path link = fOut / "stdout";
	fs::create_symlink("/proc/self/fd/1", link);
	fs::path images = fOut / "images";
	fs::create_directory(images);
	Result result = Split(Quote(Movie("gop.mp4")) + " --frames 0,3 --out " + Quote(images.string())
		+ " --manifest " + Quote(link.string()));
	ASSERT_EQ(result.status, 0) << result.err;
	std::vector<std::string> lines = Pieces(result.out, '\n');
	ASSERT_EQ(lines.size(), 3u) << result.out;
	EXPECT_EQ(lines[0], "frame,time,pts,time_base,duration,picture_type,key,file,bytes,sha256");
	EXPECT_EQ(Pieces(lines[2], ',')[0], "3");
	EXPECT_TRUE(fs::is_symlink(link));
	EXPECT_EQ(std::distance(fs::directory_iterator(fOut), fs::directory_iterator()), 2);
}

// Names padded to a width sort as their frames do, in the shell's order as
// in a file manager's; without --digits the window's names stay.
TEST_F(SplitRecords, DigitsMakeNamesSortByFrame)
{
	Watchdog watchdog("--digits", 120s);
	struct Case {
		std::string options;
		std::vector<std::string> names;  // in frame order
	} cases[] = {
		{"--every 9 --digits 3",
			{"000.png", "009.png", "018.png", "027.png", "036.png", "045.png", "054.png",
				"063.png", "072.png"}},
		{"--frames 8-11 --digits 2 --prefix f --suffix .img",
			{"f08.img", "f09.img", "f10.img", "f11.img"}},
		{"--frames 0,1 --digits 1 --initial-number 99", {"99.png", "100.png"}},
		{"--frames 0,8,9,10 --initial-number -10 --digits 3",
			{"-010.png", "-002.png", "-001.png", "000.png"}},
		{"--frames 9,10", {"9.png", "10.png"}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.options);
		fs::remove_all(fOut);
		fs::create_directories(fOut);
		Result result = Split(Quote(Movie("gop.mp4")) + " --out " + Quote(fOut.string()) + " "
			+ c.options);
		ASSERT_EQ(result.status, 0) << result.err;
		std::set<std::string> expected(c.names.begin(), c.names.end());
		EXPECT_EQ(Written(), expected);
		if (c.options.find("--digits") != std::string::npos
			&& c.options.find("-10") == std::string::npos
			&& c.options.find("99") == std::string::npos) {
			std::string listed = Shell("cd " + Quote(fOut.string()) + " && LC_ALL=C ls");
			std::string inOrder;
			for (const std::string& name : c.names)
				inOrder += name + "\n";
			EXPECT_EQ(listed, inOrder);
		}
	}
}

TEST_F(SplitRecords, RefusesBadRecordOptionsAndWritesNothing)
{
	Watchdog watchdog("bad record options", 120s);
	std::string movie = Quote(Movie("gop.mp4"));
	std::string out = " --out " + Quote(fOut.string());
	ExpectRefused({
		{movie + out + " --frames 0 --manifest " + Quote(sDir + "/missing/m.csv"), 1,
			sDir + "/missing/m.csv: cannot be written"},
		{movie + " --raw --frames 0 --manifest " + Quote(sDir + "/missing/m.json"), 1,
			sDir + "/missing/m.json: cannot be written"},
		{movie + out + " --digits 0", 2, "--digits wants a whole number from 1 to 18"},
		{movie + out + " --digits 19", 2, "--digits"},
		{movie + out + " --digits two", 2, "--digits"},
		{movie + " --raw --digits 3", 2, "--digits goes with image files"},
		{movie + " --json", 2, "--json goes with --info"},
		{movie + " --info --manifest " + Quote((fOut / "m.csv").string()), 2, "--manifest"},
		{movie + out + " --manifest ''", 2, "--manifest needs a file name"},
		{movie + out + " --frames 75 --manifest " + Quote((fOut / "m.csv").string()), 1,
			"frame 75 is not in the movie"},
	});
	EXPECT_FALSE(fs::exists(sDir + "/missing"));
}

} // namespace
