// MovieDecomposer over a scripted media layer: which track it holds, the
// failure table with the lines it prints, the calls it makes and does not
// make, and the format request it builds.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <Bitmap.h>
#include <MovieDecomposer.h>

#include "CapturedOutput.h"
#include "ScriptedMedia.h"

namespace {

// Each test here opens this one ref; the outcomes differ only through what gScript holds when the
// decomposer is built and used.
entry_ref SomeMovie()
{
	entry_ref ref;
	ref.set_directory_path("/scripted");
	ref.set_name("movie.mp4");
	return ref;
}

// Sets the type alone. The other fields keep their defaults, and the tests lean on them: the 32 x
// 16 picture expected further down is set nowhere in this file.
ScriptedTrack Track(media_type type)
{
	ScriptedTrack track;
	track.type = type;
	return track;
}

// One row of the construction table. The expected calls come in two parts because the test empties
// the log between construction and destruction.
struct InitCase {
	const char* what;
	MediaScript script;
	status_t status;
	const char* printed;
	const char* calls;      // up to the end of construction
	const char* teardown;   // what the destructor adds
};

std::vector<InitCase> InitCases()
{
	std::vector<InitCase> cases;
	// The script is taken by value and copied into the row, so the one local variable can be reset
	// and filled again for the next row.
	auto add = [&](const char* what, MediaScript script, status_t status, const char* printed,
		const char* calls, const char* teardown) {
		cases.push_back({what, script, status, printed, calls, teardown});
	};
	MediaScript script;

	script = {};
	// With no file object there is nothing to delete, so the teardown is empty too; in the other
	// rows it ends with ~BMediaFile.
	script.fileAllocationFails = true;
	add("no file object", script, B_ERROR, "", "", "");

	script = {};
	script.initStatus = B_MEDIA_NOT_A_MOVIE;
	// A usable video track is on offer, so only the init status can cause the failure, and the
	// empty call list shows that no track is touched after it.
	script.tracks = {Track(B_MEDIA_ENCODED_VIDEO)};
	add("the file does not open", script, B_MEDIA_NOT_A_MOVIE,
		"cannot contruct BMediaFile object -- Not a movie file\n", "", "~BMediaFile");

	script = {};
	// Even when the opening fails, the file object lives until the destructor, hence the
	// ~BMediaFile in the teardown.
	add("no tracks", script, B_ERROR, "", "", "~BMediaFile");

	script = {};
	// Track 2 would do, but the search ends at the failure on track 1 instead of skipping it.
	// Track 0 was already given back and track 1 never came to be, so only the file is left to
	// tear down.
	script.tracks = {Track(B_MEDIA_ENCODED_AUDIO), Track(B_MEDIA_ENCODED_VIDEO),
		Track(B_MEDIA_ENCODED_VIDEO)};
	script.tracks[1].trackAtFails = true;
	add("a track object cannot be made", script, B_ERROR, "cannot contruct BMediaTrack object\n",
		"TrackAt 0, EncodedFormat 0, ReleaseTrack 0, TrackAt 1", "~BMediaFile");

	script = {};
	// The good video at index 1 is not reached. The track with the unreadable format is released
	// by the destructor, before the file goes.
	script.tracks = {Track(B_MEDIA_RAW_AUDIO), Track(B_MEDIA_ENCODED_VIDEO)};
	script.tracks[0].encodedStatus = B_MEDIA_BAD_FORMAT;
	add("a format cannot be read: that track stays held", script, B_MEDIA_BAD_FORMAT,
		"BMediaTrack::EncodedFormat error -- Bad media format\n", "TrackAt 0, EncodedFormat 0",
		"ReleaseTrack 0, ~BMediaFile");

	script = {};
	script.tracks = {Track(B_MEDIA_RAW_VIDEO), Track(B_MEDIA_RAW_VIDEO)};
	add("uncompressed video only", script, B_ERROR, "",
		"TrackAt 0, EncodedFormat 0, ReleaseTrack 0, TrackAt 1, EncodedFormat 1, ReleaseTrack 1",
		"~BMediaFile");

	script = {};
	// A track that does not fit is released before the next is fetched, so no two are held at
	// once. Index 4 is kept; index 5 gets no TrackAt.
	script.tracks = {Track(B_MEDIA_RAW_AUDIO), Track(B_MEDIA_ENCODED_AUDIO), Track(B_MEDIA_TEXT),
		Track(B_MEDIA_UNKNOWN_TYPE), Track(B_MEDIA_ENCODED_VIDEO), Track(B_MEDIA_ENCODED_VIDEO)};
	add("the first encoded video wins; later tracks are not looked at", script, B_OK, "",
		"TrackAt 0, EncodedFormat 0, ReleaseTrack 0, TrackAt 1, EncodedFormat 1, ReleaseTrack 1, "
		"TrackAt 2, EncodedFormat 2, ReleaseTrack 2, TrackAt 3, EncodedFormat 3, ReleaseTrack 3, "
		"TrackAt 4, EncodedFormat 4",
		"ReleaseTrack 4, ~BMediaFile");
	return cases;
}

TEST(MovieDecomposerScripted, ChoosesATrackOrFailsAsTheTableSays)
{
	for (const InitCase& test : InitCases()) {
		// Must come before the constructor, which does all the opening and track choice.
		gScript = test.script;
		{
			// Capturing starts first because the constructor itself prints.
			CapturedOutput output;
			MovieDecomposer decomposer(SomeMovie());
			EXPECT_EQ(decomposer.InitCheck(), test.status) << test.what;
			EXPECT_EQ(output.Text(), test.printed) << test.what;
			EXPECT_EQ(gScript.Calls(), test.calls) << test.what;
			// Leaves the log to the destructor, which runs at the closing brace; what is checked
			// after that is teardown alone.
			gScript.calls.clear();
		}
		EXPECT_EQ(gScript.Calls(), test.teardown) << test.what;
		EXPECT_EQ(gScript.tracksOut, 0) << test.what;
		EXPECT_EQ(gScript.filesOut, 0) << test.what;
	}
}

// Starts each test with an open decomposer that holds track 1, the audio at index 0 having been
// passed over, and with an empty call log.
class ReadyDecomposer : public testing::Test {
protected:
	void SetUp() override
	{
		gScript = {};
		gScript.tracks = {Track(B_MEDIA_ENCODED_AUDIO), Track(B_MEDIA_ENCODED_VIDEO)};
		fDecomposer = std::make_unique<MovieDecomposer>(SomeMovie());
		// A fatal failure here makes gtest skip the test body, so the tests may use fDecomposer
		// without checking it.
		ASSERT_EQ(fDecomposer->InitCheck(), B_OK);
		gScript.calls.clear();
	}

	void TearDown() override
	{
		// The decomposer holds its track as long as it lives, so it has to go before the count can
		// be zero.
		fDecomposer.reset();
		EXPECT_EQ(gScript.tracksOut, 0);
	}

	std::unique_ptr<MovieDecomposer> fDecomposer;
};

TEST_F(ReadyDecomposer, DeliversTheFrameInABitmapOfTheAnnouncedSize)
{
	EXPECT_EQ(fDecomposer->CountFrames(), 10);
	CapturedOutput output;
	std::unique_ptr<BBitmap> bitmap(fDecomposer->GetBitmap(5));
	ASSERT_TRUE(bitmap);
	EXPECT_EQ(output.Text(), "");
	// CountFrames above adds nothing to this log. The format is agreed before the seek, and the
	// seek comes before the read.
	EXPECT_EQ(gScript.Calls(), "DecodedFormat, SeekToFrame 5 flags 0, ReadFrames");
	// BRect edges are inclusive: 32 x 16 pixels give right 31 and bottom 15.
	EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, 31, 15));
	EXPECT_EQ(bitmap->ColorSpace(), B_RGB32);
	const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
	for (int32 y = 0; y < 16; y++) {
		// Rows are stepped by BytesPerRow, which may be more than 32 * 4 = 128 bytes.
		const uint32* row = reinterpret_cast<const uint32*>(bits + y * bitmap->BytesPerRow());
		for (int32 x = 0; x < 32; x++)
			ASSERT_EQ(row[x], scripted_pixel(5)) << x << "," << y;
	}
}

TEST_F(ReadyDecomposer, AsksForTheDecodedFormatFieldByField)
{
	std::unique_ptr<BBitmap> bitmap(fDecomposer->GetBitmap(0));
	ASSERT_TRUE(bitmap);
	media_format expected = {};
	// The index of the last line, 16 - 1 = 15, whereas line_count below is the full 16.
	expected.u.raw_video.last_active = 15;
	expected.u.raw_video.orientation = B_VIDEO_TOP_LEFT_RIGHT;
	expected.u.raw_video.pixel_width_aspect = 1;
	expected.u.raw_video.pixel_height_aspect = 3;
	expected.u.raw_video.display.format = B_RGB32;
	expected.u.raw_video.display.line_width = 32;
	expected.u.raw_video.display.line_count = 16;
	expected.u.raw_video.display.bytes_per_row = uint32(bitmap->BytesPerRow());
	// Every byte, padding included: the rest of the record is cleared.
	EXPECT_EQ(memcmp(&gScript.lastRequest, &expected, sizeof(expected)), 0);
}

struct BitmapFailure {
	const char* what;
	// Points to the status field to break, so that one loop can drive all three steps.
	status_t MediaScript::*step;
	status_t status;
	const char* printed;
	const char* calls;
};

// Each row's call list is the one before plus one call: the failing step is logged, and nothing
// follows it.
const BitmapFailure kBitmapFailures[] = {
	{"DecodedFormat", &MediaScript::decodedStatus, B_MEDIA_BAD_CLIP_FORMAT,
		"error with BMediaTrack::DecodedFormat() -- Unsupported decoded format\n",
		"DecodedFormat"},
	{"SeekToFrame", &MediaScript::seekStatus, B_MEDIA_FRAME_OUT_OF_RANGE,
		"BMediaTrack::SeekToFrame error -- No such frame\n",
		"DecodedFormat, SeekToFrame 3 flags 0"},
	{"ReadFrames", &MediaScript::readStatus, B_MEDIA_DECODE_FAILED,
		"BMediaTrack::ReadFrames error -- Frame could not be decoded\n",
		"DecodedFormat, SeekToFrame 3 flags 0, ReadFrames"},
};

TEST_F(ReadyDecomposer, EachFailingStepPrintsItsLineAndStopsThere)
{
	for (const BitmapFailure& test : kBitmapFailures) {
		gScript.*test.step = test.status;
		// Drops the calls of the fixture's previous good read, since one decomposer serves all the
		// rows.
		gScript.calls.clear();
		{
			CapturedOutput output;
			EXPECT_EQ(fDecomposer->GetBitmap(3), nullptr) << test.what;
			EXPECT_EQ(output.Text(), test.printed) << test.what;
		}
		EXPECT_EQ(gScript.Calls(), test.calls) << test.what;
		// The line is kept for the caller too, once.
		EXPECT_EQ(std::string(fDecomposer->TakeDiagnostic().String()) + "\n", test.printed)
			<< test.what;
		// Taking the diagnostic clears it, so a second take gives an empty string.
		EXPECT_STREQ(fDecomposer->TakeDiagnostic().String(), "") << test.what;
		// Still usable once the layer works again.
		gScript.*test.step = B_OK;
		// Another frame than the failed 3, so the pixel check proves a fresh read.
		std::unique_ptr<BBitmap> bitmap(fDecomposer->GetBitmap(4));
		ASSERT_TRUE(bitmap) << test.what;
		EXPECT_EQ(*static_cast<const uint32*>(bitmap->Bits()), scripted_pixel(4)) << test.what;
	}
}

// A caller whose standard output carries data hears the reasons only as
// values: at the opening and at a frame alike.
TEST(MovieDecomposerScripted, DiagnosticsAsValuesPrintNothing)
{
	gScript = {};
	gScript.initStatus = B_ENTRY_NOT_FOUND;
	{
		CapturedOutput output;
		// False turns the printing off; the reason is still kept, without the newline that the
		// printed line has.
		MovieDecomposer decomposer(SomeMovie(), false);
		EXPECT_EQ(decomposer.InitCheck(), B_ENTRY_NOT_FOUND);
		EXPECT_EQ(output.Text(), "");
		EXPECT_STREQ(decomposer.TakeDiagnostic().String(),
			"cannot contruct BMediaFile object -- No such file or directory");
	}
	gScript = {};
	gScript.tracks = {Track(B_MEDIA_ENCODED_VIDEO)};
	// Set before construction, yet InitCheck gives B_OK: opening reads no frames, so the error
	// shows first in GetBitmap.
	gScript.readStatus = B_MEDIA_DECODE_FAILED;
	CapturedOutput output;
	MovieDecomposer decomposer(SomeMovie(), false);
	ASSERT_EQ(decomposer.InitCheck(), B_OK);
	EXPECT_EQ(decomposer.GetBitmap(3), nullptr);
	EXPECT_EQ(output.Text(), "");
	EXPECT_STREQ(decomposer.TakeDiagnostic().String(),
		"BMediaTrack::ReadFrames error -- Frame could not be decoded");
}

TEST_F(ReadyDecomposer, TheNextBitmapTakesTheSizeTheLayerLeft)
{
	// The layer agrees to 20 x 10 only during the first GetBitmap, whose bitmap is already made at
	// 32 x 16. The second call starts from the new size, hence 19 and 9 as its edges.
	gScript.agreedWidth = 20;
	gScript.agreedHeight = 10;
	std::unique_ptr<BBitmap> first(fDecomposer->GetBitmap(0));
	std::unique_ptr<BBitmap> second(fDecomposer->GetBitmap(1));
	ASSERT_TRUE(first && second);
	EXPECT_EQ(first->Bounds(), BRect(0, 0, 31, 15));
	EXPECT_EQ(second->Bounds(), BRect(0, 0, 19, 9));

	// Also after a failure: what the layer wrote stays.
	gScript.decodedStatus = B_MEDIA_BAD_CLIP_FORMAT;
	gScript.agreedWidth = 12;
	gScript.agreedHeight = 6;
	{
		// Only keeps the failure's line out of the test output; its text is checked elsewhere.
		CapturedOutput output;
		EXPECT_EQ(fDecomposer->GetBitmap(2), nullptr);
	}
	gScript.decodedStatus = B_OK;
	// With no new size scripted, the 12 x 6 of the third bitmap can only be left over from the
	// failed call.
	gScript.agreedWidth = 0;
	gScript.agreedHeight = 0;
	std::unique_ptr<BBitmap> third(fDecomposer->GetBitmap(3));
	ASSERT_TRUE(third);
	EXPECT_EQ(third->Bounds(), BRect(0, 0, 11, 5));
}

TEST(MovieDecomposerScripted, NoBufferMeansNoBitmapAndNothingDecoded)
{
	struct Size {
		uint32 width, height;
	};
	// No size, and a size far beyond any memory.
	for (Size size : {Size{0, 16}, Size{32, 0}, Size{0, 0}, Size{1u << 20, 1u << 20}}) {
		// The last size is 2^40 pixels, or 2^42 bytes at four bytes each; in 32-bit arithmetic
		// both products would wrap to 0.
		gScript = {};
		gScript.tracks = {Track(B_MEDIA_ENCODED_VIDEO)};
		gScript.tracks[0].width = size.width;
		gScript.tracks[0].height = size.height;
		MovieDecomposer decomposer(SomeMovie());
		// Opening succeeds even with a zero size; the size first matters when a bitmap is made.
		ASSERT_EQ(decomposer.InitCheck(), B_OK);
		gScript.calls.clear();
		CapturedOutput output;
		EXPECT_EQ(decomposer.GetBitmap(0), nullptr) << size.width << "x" << size.height;
		EXPECT_EQ(output.Text(), "") << size.width << "x" << size.height;
		// The bitmap is made before the layer is asked for anything, so a failure there ends the
		// call without DecodedFormat, seek or read, and without a printed line.
		EXPECT_EQ(gScript.Calls(), "") << size.width << "x" << size.height;
	}
}

} // namespace
