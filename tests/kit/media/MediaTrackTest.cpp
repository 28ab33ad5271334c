// BMediaFile and BMediaTrack: the kind and shown size of each stream, the
// decoded form a track agrees to, and reading at and past the ends.

#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <MediaFile.h>
#include <MediaTrack.h>

#include "MediaFixtures.h"

namespace {

struct TrackCase {
	const char* file;
	// The count of tracks in the file, which is also the first index past the end.
	int32 tracks;
	int32 index;
	media_type type;
	// Zero in the audio rows, which makes the test skip the size checks.
	uint32 width;    // shown, for video
	uint32 height;
};

const TrackCase kTrackCases[] = {
	{"h264.mp4", 1, 0, B_MEDIA_ENCODED_VIDEO, 320, 240},
	// Shown a quarter turn from how it is stored.
	{"rotate90.mp4", 1, 0, B_MEDIA_ENCODED_VIDEO, 240, 320},
	{"odd.webm", 1, 0, B_MEDIA_ENCODED_VIDEO, 321, 241},
	{"rawvideo.avi", 1, 0, B_MEDIA_RAW_VIDEO, 160, 120},
	{"audio_first.mp4", 2, 0, B_MEDIA_ENCODED_AUDIO, 0, 0},
	{"audio_first.mp4", 2, 1, B_MEDIA_ENCODED_VIDEO, 320, 240},
	{"two_video.mkv", 2, 1, B_MEDIA_ENCODED_VIDEO, 160, 120},
	{"audio_only.wav", 1, 0, B_MEDIA_RAW_AUDIO, 0, 0},
	{"audio_only.m4a", 1, 0, B_MEDIA_ENCODED_AUDIO, 0, 0},
};

TEST(MediaTrack, EachStreamHasItsKindAndShownSize)
{
	for (const TrackCase& test : kTrackCases) {
		entry_ref ref = media_fixtures::Ref(test.file);
		BMediaFile file(&ref);
		// A fatal check ends the whole test, not just this round: without an open file the calls
		// below have nothing to work on.
		ASSERT_EQ(file.InitCheck(), B_OK) << test.file;
		EXPECT_EQ(file.CountTracks(), test.tracks) << test.file;
		// Valid indexes run from 0 to tracks - 1, so these two lines try the nearest index outside
		// on each side.
		EXPECT_EQ(file.TrackAt(test.tracks), nullptr) << test.file;
		EXPECT_EQ(file.TrackAt(-1), nullptr) << test.file;
		BMediaTrack* track = file.TrackAt(test.index);
		ASSERT_NE(track, nullptr) << test.file;
		media_format format;
		ASSERT_EQ(track->EncodedFormat(&format), B_OK) << test.file;
		EXPECT_EQ(format.type, test.type) << test.file << " track " << test.index;
		if (test.width) {
			// Both descriptions lie in one place.
			EXPECT_EQ(format.u.encoded_video.output.display.line_width, test.width) << test.file;
			EXPECT_EQ(format.u.encoded_video.output.display.line_count, test.height) << test.file;
			// The size is read back through the raw description as well, so a caller may use
			// either one whichever kind the track is.
			EXPECT_EQ(format.u.raw_video.display.line_width, test.width) << test.file;
		}
		EXPECT_EQ(file.ReleaseTrack(track), B_OK) << test.file;
		// The track was given back one line earlier, so the file must no longer know this pointer
		// and has to refuse it.
		EXPECT_EQ(file.ReleaseTrack(track), B_BAD_VALUE) << test.file;
	}
}

// Opens the movie, its one track and the reference pictures anew for each test, so neither an
// agreed format nor a read position passes from one test to the next.
class VideoTrack : public testing::Test {
protected:
	// A fatal failure in here keeps the test body from running, so the tests can use fFile and
	// fTrack without checking them again.
	void SetUp() override
	{
		entry_ref ref = media_fixtures::Ref("h264.mp4");
		fFile = std::make_unique<BMediaFile>(&ref);
		ASSERT_EQ(fFile->InitCheck(), B_OK);
		fTrack = fFile->TrackAt(0);
		ASSERT_NE(fTrack, nullptr);
		ASSERT_TRUE(fReference.Load("h264"));
	}

	// Reads the next frame into rows bytesPerRow apart and compares it with
	// the reference frame.
	double ReadAndCompare(int64 frame, uint32 bytesPerRow, status_t* status)
	{
		// Filled with a marker value so that bytes the track leaves alone can be told from bytes
		// it wrote.
		std::vector<uint8> buffer(size_t(bytesPerRow) * 240, 0xab);
		int64 count = -1;
		media_header header;
		*status = fTrack->ReadFrames(buffer.data(), &count, &header);
		// Fatal checks need a function returning void, so failure goes out through status. The
		// huge difference returned with it also fails any comparison with the tolerance.
		if (*status != B_OK)
			return 1e9;
		EXPECT_EQ(count, 1);
		// The header carries the frame's number, which catches a neighbouring frame whose picture
		// is too similar for the comparison to tell apart.
		EXPECT_EQ(header.u.raw_video.field_sequence, uint32(frame));
		// Nothing is written beyond each row's pixels.
		for (uint32 y = 0; y < 240; y++) {
			// Pixels take 320 * 4 = 1280 bytes of each row. With rows of 1400 bytes this checks
			// the last 120; with rows of 1280 it has nothing to do.
			for (uint32 x = 320 * 4; x < bytesPerRow; x++)
				EXPECT_EQ(buffer[y * bytesPerRow + x], 0xab) << "row " << y;
		}
		return media_fixtures::MeanDifference(buffer.data(), int32(bytesPerRow),
			fReference.Frame(frame), 320, 240);
	}

	std::unique_ptr<BMediaFile> fFile;
	// Belongs to fFile, which gives it back when it goes.
	BMediaTrack* fTrack = nullptr;
	media_fixtures::Reference fReference;
};

TEST_F(VideoTrack, AgreesTo32BitPixelsAndFillsWhatWasLeftOpen)
{
	// An all-zero request leaves every field open, so what is checked below is the track's own
	// choice.
	media_format format = {};
	ASSERT_EQ(fTrack->DecodedFormat(&format), B_OK);
	EXPECT_EQ(format.type, B_MEDIA_RAW_VIDEO);
	EXPECT_EQ(format.u.raw_video.display.format, B_RGB32);
	EXPECT_EQ(format.u.raw_video.display.line_width, 320u);
	EXPECT_EQ(format.u.raw_video.display.line_count, 240u);
	// The shortest row that holds the picture: 320 pixels of 4 bytes.
	EXPECT_EQ(format.u.raw_video.display.bytes_per_row, 1280u);
	EXPECT_EQ(format.u.raw_video.orientation, uint32(B_VIDEO_TOP_LEFT_RIGHT));
	// Rows count from 0, so the last of 240 is 239.
	EXPECT_EQ(format.u.raw_video.last_active, 239u);

	// Longer rows, as a bitmap may have: honoured.
	format = {};
	format.u.raw_video.display.format = B_RGB32;
	format.u.raw_video.display.bytes_per_row = 1400;
	ASSERT_EQ(fTrack->DecodedFormat(&format), B_OK);
	EXPECT_EQ(format.u.raw_video.display.bytes_per_row, 1400u);
	int64 frame = 17;
	// The seek takes a pointer, so the number has to be in a variable. Reading then starts at
	// frame 17, which is what the comparison expects.
	ASSERT_EQ(fTrack->SeekToFrame(&frame, 0), B_OK);
	status_t status;
	EXPECT_LE(ReadAndCompare(17, 1400, &status), media_fixtures::kTolerance);
	EXPECT_EQ(status, B_OK);
}

TEST_F(VideoTrack, RefusesWhatItCannotDeliverAndKeepsTheLastAgreement)
{
	media_format format = {};
	// Wider than the 1280 chosen when nothing is asked for, so the read at the end can tell a kept
	// agreement from a fall back to the default.
	format.u.raw_video.display.bytes_per_row = 1360;
	ASSERT_EQ(fTrack->DecodedFormat(&format), B_OK);

	struct Refused {
		const char* what;
		void (*change)(media_format*);
	};
	const Refused refused[] = {
		{"24-bit pixels", [](media_format* f) { f->u.raw_video.display.format = B_RGB24; }},
		{"grey pixels", [](media_format* f) { f->u.raw_video.display.format = B_GRAY8; }},
		{"rows too short", [](media_format* f) { f->u.raw_video.display.bytes_per_row = 1000; }},
		{"upside down", [](media_format* f) { f->u.raw_video.orientation = B_VIDEO_BOTTOM_LEFT_RIGHT; }},
		{"audio", [](media_format* f) { f->type = B_MEDIA_RAW_AUDIO; }},
		{"a picture offset", [](media_format* f) { f->u.raw_video.display.pixel_offset = 4; }},
	};
	for (const Refused& test : refused) {
		// Each request starts open again and differs in one field, so a refusal can come only from
		// that field. Rows of 1000 bytes, for instance, are refused because 320 pixels need 1280.
		media_format request = {};
		test.change(&request);
		EXPECT_NE(fTrack->DecodedFormat(&request), B_OK) << test.what;
	}
	EXPECT_NE(fTrack->DecodedFormat(nullptr), B_OK);
	// Reading still uses the rows of 1360 bytes agreed before.
	int64 frame = 3;
	ASSERT_EQ(fTrack->SeekToFrame(&frame, 0), B_OK);
	status_t status;
	// Had a refused request changed the row length, the rows would land in the wrong places: the
	// picture would differ or the marker bytes would be overwritten.
	EXPECT_LE(ReadAndCompare(3, 1360, &status), media_fixtures::kTolerance);
	EXPECT_EQ(status, B_OK);
}

TEST_F(VideoTrack, NothingIsDeliveredPastEitherEnd)
{
	int64 count = fTrack->CountFrames();
	// Fatal because the last frame below is looked up in the reference by this count.
	ASSERT_EQ(count, fReference.frames);
	media_format format = {};
	ASSERT_EQ(fTrack->DecodedFormat(&format), B_OK);
	// The first frame past the end, its neighbour and the one before the start, then the extremes
	// of the type, where arithmetic on the number could overflow.
	for (int64 outside : {count, count + 1, int64(-1), INT64_MAX, INT64_MIN}) {
		// A fresh copy for each round, as the seek is given a pointer it can write through.
		int64 frame = outside;
		EXPECT_EQ(fTrack->SeekToFrame(&frame, 0), B_MEDIA_FRAME_OUT_OF_RANGE) << outside;
	}
	EXPECT_EQ(fTrack->SeekToFrame(nullptr, 0), B_BAD_VALUE);

	// The last frame, then nothing more.
	int64 frame = count - 1;
	ASSERT_EQ(fTrack->SeekToFrame(&frame, 0), B_OK);
	status_t status;
	EXPECT_LE(ReadAndCompare(count - 1, 1280, &status), media_fixtures::kTolerance);
	ASSERT_EQ(status, B_OK);
	std::vector<uint8> buffer(1280 * 240);
	// Starts at -1 so that the 0 expected after the read must have been written by the call.
	int64 frames = -1;
	EXPECT_EQ(fTrack->ReadFrames(buffer.data(), &frames, nullptr), B_LAST_BUFFER_ERROR);
	EXPECT_EQ(frames, 0);
	// The track is at its end here too, yet a null buffer has to be reported as a bad argument and
	// not as the end.
	EXPECT_EQ(fTrack->ReadFrames(nullptr, &frames, nullptr), B_BAD_VALUE);
}

TEST(MediaTrack, AudioTracksDoNotDecodeToPictures)
{
	entry_ref ref = media_fixtures::Ref("audio_first.mp4");
	BMediaFile file(&ref);
	ASSERT_EQ(file.InitCheck(), B_OK);
	BMediaTrack* audio = file.TrackAt(0);
	ASSERT_NE(audio, nullptr);
	media_format format = {};
	// The request is left open, so it is the track's kind that makes this fail, not something
	// asked for.
	EXPECT_NE(audio->DecodedFormat(&format), B_OK);
	int64 frame = 0;
	EXPECT_NE(audio->SeekToFrame(&frame, 0), B_OK);
	// Left out: the file gives its tracks back itself.
}

} // namespace
