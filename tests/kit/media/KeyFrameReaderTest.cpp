// Reading key frames alone over a track's reader, index and pump: each key
// frame comes out once, as the ffmpeg tool decodes it, whatever order it is
// asked for in; key frames in order cost one picture each and no seek; a
// frame that is no key frame gives nothing and leaves the reader able to go
// on.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FrameConverter.h"
#include "IndexedTrack.h"
#include "MediaFixtures.h"

namespace {

using media_fixtures::IndexedTrack;

// What one read cost and gave.
struct KeyRead {
	status_t status;
	int takes;
	int64 pictures;
	int64 seeks;
};

// A movie read key frame by key frame, each picture taken compared with the
// ffmpeg tool's.
struct CheckedTrack {
	CheckedTrack(const char* file, const char* name, const DecoderThreads& threads)
		: track(file, threads)
	{
		loaded = reference.Load(name);
	}

	bool Ready() const { return track.status == B_OK && loaded; }

	KeyRead Read(int64 frame)
	{
		int64 pictures = track.pump.CountPictures();
		int64 seeks = track.reader.CountSeeks();
		int takes = 0;
		uint32 width = reference.width, height = reference.height;
		std::vector<uint8> pixels(size_t(width) * height * 4);
		status_t status = track.keys.Read(frame, [&](const AVFrame& picture) {
			takes++;
			EXPECT_EQ(DecoderPump::Timestamp(&picture), track.index.FrameTimestamp(frame))
				<< frame;
			EXPECT_EQ(converter.Convert(&picture, pixels.data(), width, height, width * 4), B_OK)
				<< frame;
			EXPECT_LE(media_fixtures::MeanDifference(pixels.data(), width * 4,
				reference.Frame(frame), width, height), media_fixtures::kTolerance) << frame;
		});
		return {status, takes, track.pump.CountPictures() - pictures,
			track.reader.CountSeeks() - seeks};
	}

	IndexedTrack track;
	media_fixtures::Reference reference;
	bool loaded = false;
	FrameConverter converter;
};

struct Fixture {
	const char* file;
	const char* reference;
	// Each key picture decodes by itself in the run of key packets: not so
	// for H.264's open groups, whose key pictures are no recovery points.
	bool alone;
};

const Fixture kFixtures[] = {
	{"h264.mp4", "h264", true},
	{"moov_end.mp4", "moov_end", true},
	{"h264.mkv", "h264_mkv", true},
	{"nocues.mkv", "nocues", true},
	{"mjpeg.avi", "mjpeg", true},
	// Key frames whose groups' first pictures refer back across them.
	{"open_gop.mkv", "open_gop", false},
	{"open_gop_hevc.mkv", "open_gop_hevc", true},
};

// Drained after each picture, and with frame threads that take the next key
// packets ahead.
const DecoderThreads kThreads[] = {{1, false}, {4, true}};

// check on each fixture's track (those whose key pictures decode alone
// only, if asked) on each setting of threads.
template<typename Check>
void ForEachTrack(bool aloneOnly, Check check)
{
	for (const Fixture& fixture : kFixtures) {
		if (aloneOnly && !fixture.alone)
			continue;
		for (const DecoderThreads& threads : kThreads) {
			SCOPED_TRACE(std::string(fixture.file) + " threads "
				+ std::to_string(threads.count));
			CheckedTrack checked(fixture.file, fixture.reference, threads);
			ASSERT_TRUE(checked.Ready());
			check(checked);
		}
	}
}

TEST(KeyFrameReader, InOrderEachKeyFrameIsOnePictureAndNoSeek)
{
	ForEachTrack(true, [](CheckedTrack& checked) {
		std::vector<int64> keyFrames = checked.track.KeyFrames();
		ASSERT_GE(keyFrames.size(), 3u);
		for (size_t i = 0; i < keyFrames.size(); i++) {
			KeyRead read = checked.Read(keyFrames[i]);
			EXPECT_EQ(read.status, B_OK) << keyFrames[i];
			EXPECT_EQ(read.takes, 1) << keyFrames[i];
			EXPECT_EQ(read.pictures, 1) << keyFrames[i];
			if (i > 0) {
				EXPECT_EQ(read.seeks, 0) << keyFrames[i];
			}
		}
	});
}

// Past key frames not asked for (every frame of Motion JPEG is one), the
// demuxer reads on to the next one asked for: no seek, and drained after
// each picture, one picture.
TEST(KeyFrameReader, SkippingKeyFramesReadsOnWithoutASeek)
{
	for (const DecoderThreads& threads : kThreads) {
		SCOPED_TRACE(threads.count);
		CheckedTrack checked("mjpeg.avi", "mjpeg", threads);
		ASSERT_TRUE(checked.Ready());
		ASSERT_GE(checked.track.KeyFrames().size(), 20u);
		ASSERT_EQ(checked.Read(0).status, B_OK);
		for (int64 frame : {9, 19}) {
			KeyRead skip = checked.Read(frame);
			EXPECT_EQ(skip.status, B_OK) << frame;
			EXPECT_EQ(skip.takes, 1) << frame;
			EXPECT_EQ(skip.seeks, 0) << frame;
			if (threads.count == 1) {
				EXPECT_EQ(skip.pictures, 1) << frame;
			}
		}
	}
}

// Back, the same frame again, skipping ahead, and after the reader was used
// by another run (Reset): each still its own picture.
TEST(KeyFrameReader, AnyOrderGivesEachKeyFrameItsOwnPicture)
{
	ForEachTrack(false, [](CheckedTrack& checked) {
		std::vector<int64> k = checked.track.KeyFrames();
		ASSERT_GE(k.size(), 3u);
		int64 last = k.back();
		for (int64 frame : {k[1], k[0], k[0], last, k[1], k[2], last}) {
			KeyRead read = checked.Read(frame);
			EXPECT_EQ(read.status, B_OK) << frame;
			EXPECT_EQ(read.takes, 1) << frame;
		}
		// Another run moved the demuxer and flushed the decoder.
		checked.track.reader.Reset();
		checked.track.pump.Flush();
		ASSERT_EQ(checked.track.reader.Rewind(), B_OK);
		checked.track.keys.Reset();
		KeyRead read = checked.Read(k[1]);
		EXPECT_EQ(read.status, B_OK);
		EXPECT_EQ(read.takes, 1);
	});
}

TEST(KeyFrameReader, AFrameThatIsNoKeyFrameGivesNothing)
{
	CheckedTrack checked("h264.mp4", "h264", {4, true});
	ASSERT_TRUE(checked.Ready());
	ASSERT_EQ(checked.track.KeyFrames(), (std::vector<int64>{0, 40, 80}));
	ASSERT_EQ(checked.Read(0).status, B_OK);
	for (int64 frame : {41, 1, -1, 100}) {
		KeyRead read = checked.Read(frame);
		EXPECT_EQ(read.status, B_MEDIA_DECODE_FAILED) << frame;
		EXPECT_EQ(read.takes, 0) << frame;
		EXPECT_EQ(read.pictures, 0) << frame;
	}
	// On in order from where the run stood.
	KeyRead next = checked.Read(40);
	EXPECT_EQ(next.status, B_OK);
	EXPECT_EQ(next.takes, 1);
	EXPECT_EQ(next.seeks, 0);
}

} // namespace
