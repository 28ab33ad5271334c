// Stills that look like the movie: HDR and wide-gamut movies made from one
// SDR picture of bars look like that picture on a BT.709 screen, as the
// ffmpeg tool's chain of zscale and tonemap makes them with the same curve
// and peak, and the track tells what it read and did; interlaced frames
// deinterlaced when asked. SDR movies keep their pixels (see the
// frame-exactness table).

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <Bitmap.h>
#include <MovieDecomposer.h>

#include "MediaFixtures.h"

namespace {

constexpr uint32 kWidth = 640;
constexpr uint32 kHeight = 360;
constexpr int64 kFrames = 10;

std::vector<uint8> load(const std::string& file, size_t size)
{
	std::ifstream in(media_fixtures::Path(file), std::ios::binary);
	std::vector<uint8> bytes(size);
	if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size)))
		bytes.clear();
	return bytes;
}

struct Lab {
	double l, a, b;
};

// CIE L*a*b* of 8-bit B, G, R bytes, taken as sRGB on a D65 screen.
Lab lab_of(const uint8* bgr)
{
	auto linear = [](uint8 value) {
		double v = value / 255.0;
		return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
	};
	double r = linear(bgr[2]), g = linear(bgr[1]), b = linear(bgr[0]);
	double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
	double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
	double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
	auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
	return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// The mean colour difference (CIE 1976 ΔE) between a still and the bars
// over the bars' flat insides: the top band, away from every edge. Edges
// and the small patches measure the chroma filters, not the colours.
double mean_delta_e(const BBitmap& still, const uint8* bars)
{
	const uint8* bits = static_cast<const uint8*>(still.Bits());
	const size_t row = size_t(still.BytesPerRow());
	double total = 0;
	int count = 0;
	for (uint32 y = kHeight / 10; y < kHeight / 2; y += 2) {
		for (uint32 x = 6; x + 6 < kWidth; x += 2) {
			const uint8* here = bars + (size_t(y) * kWidth + x) * 4;
			if (memcmp(here, here - 24, 3) != 0 || memcmp(here, here + 24, 3) != 0)
				continue;
			Lab want = lab_of(here);
			Lab got = lab_of(bits + y * row + x * 4);
			total += std::sqrt((want.l - got.l) * (want.l - got.l)
				+ (want.a - got.a) * (want.a - got.a) + (want.b - got.b) * (want.b - got.b));
			count++;
		}
	}
	return count > 0 ? total / count : 1e9;
}

struct Case {
	const char* movie;
	const char* transfer;
	const char* primaries;
	const char* colours;
	double peak;            // nits; 0 unless tone-mapped
	const char* peakFrom;
	double deltaE;          // mean ΔE from the bars it may have
};

} // namespace

// ΔE, not PSNR: it weighs a colour's difference as the eye does, and is
// taken over the flat bars, so that what it measures is the colours and not
// the codec's or the filters' edges. About 1 is the least difference a
// person sees side by side. Measured: 0.5 to 0.7 where nothing is
// compressed (SDR; PQ whose content peaks at the SDR white, MaxCLL 100;
// wide gamut), 2.4 to 2.6 where the curve rolls off from a peak far above
// the bars' white and darkens the brightest of them a little. With the
// matrix alone, the stills were 15 (wide gamut) to 42 (PQ) apart.
TEST(StillLooks, LookLikeTheSdrPictureAndMatchTheToneMappingChain)
{
	const std::vector<uint8> bars = load("bars.bgr0", size_t(kWidth) * kHeight * 4);
	ASSERT_FALSE(bars.empty()) << "bars.bgr0";
	const Case cases[] = {
		{"bars_sdr.mp4", "bt709", "bt709", "none", 0, "", 1.0},
		{"hdr_pq.mp4", "smpte2084", "bt2020", "tone-mapped", 1000, "default", 4.0},
		{"hdr_pq_light.mp4", "smpte2084", "bt2020", "tone-mapped", 100, "content light level",
			1.0},
		{"hdr_pq_mastered.mp4", "smpte2084", "bt2020", "tone-mapped", 400, "mastering display",
			4.0},
		{"hdr_hlg.mp4", "arib-std-b67", "bt2020", "tone-mapped", 1000, "default", 4.0},
		{"hdr_pq_vp9.webm", "smpte2084", "bt2020", "tone-mapped", 1000, "default", 4.0},
		{"wide_gamut.mp4", "bt2020-10", "bt2020", "bt709 primaries", 0, "", 1.0},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.movie);
		MovieDecomposer decomposer(media_fixtures::Ref(c.movie), false);
		ASSERT_EQ(decomposer.InitCheck(), B_OK);
		ASSERT_EQ(decomposer.CountFrames(), kFrames);
		const std::string name = std::string(c.movie).substr(0, std::string(c.movie).find('.'));
		std::vector<uint8> mapped;
		if (strcmp(c.colours, "none") != 0) {
			mapped = load(name + ".mapped.bgr0", size_t(kFrames) * kWidth * kHeight * 4);
			ASSERT_FALSE(mapped.empty()) << name << ".mapped.bgr0";
		}
		// Out of order, as the window reads them: the peak is the stream's,
		// not the first picture read's.
		for (int64 frame : {7, 0, 9, 3}) {
			SCOPED_TRACE(frame);
			std::unique_ptr<BBitmap> still(decomposer.GetBitmap(frame));
			ASSERT_NE(still, nullptr);
			ASSERT_EQ(still->Bounds().IntegerWidth() + 1, int32(kWidth));
			ASSERT_EQ(still->Bounds().IntegerHeight() + 1, int32(kHeight));
			EXPECT_LE(mean_delta_e(*still, bars.data()), c.deltaE);
			if (!mapped.empty()) {
				// The same library's chain (the ffmpeg tool's, in the same
				// slices): the same pixels, but for a level of rounding
				// where a library update may move it.
				media_fixtures::Difference apart = media_fixtures::Compare(
					static_cast<const uint8*>(still->Bits()), still->BytesPerRow(),
					mapped.data() + size_t(frame) * kWidth * kHeight * 4, kWidth, kHeight);
				EXPECT_LE(apart.mean, 0.05);
				EXPECT_LE(apart.worst, 2);
			}
			conversion_facts facts;
			ASSERT_EQ(decomposer.GetConversionFacts(&facts), B_OK);
			EXPECT_STREQ(facts.transfer, c.transfer);
			EXPECT_STREQ(facts.primaries, c.primaries);
			EXPECT_STREQ(facts.colours, c.colours);
			EXPECT_DOUBLE_EQ(facts.peak, c.peak);
			EXPECT_STREQ(facts.peakFrom, c.peakFrom);
			EXPECT_STREQ(facts.curve, c.peak > 0 ? "mobius" : "");
		}
	}
}


namespace {

// How much a picture's rows alternate: the mean distance, in the green
// byte, of each row from the mean of the rows above and below it. Two
// fields of a moving picture woven together alternate by their motion, on
// top of what the picture's own horizontal edges give.
double combing(const uint8* bits, size_t row, uint32 width, uint32 height)
{
	double total = 0;
	for (uint32 y = 1; y + 1 < height; y++) {
		for (uint32 x = 0; x < width; x++) {
			const uint8* here = bits + size_t(y) * row + size_t(x) * 4 + 1;
			total += std::abs(double(*here) - (double(here[-row]) + double(here[row])) / 2);
		}
	}
	return total / (double(width) * (height - 2));
}

double combing(const BBitmap& still)
{
	return combing(static_cast<const uint8*>(still.Bits()), size_t(still.BytesPerRow()),
		uint32(still.Bounds().IntegerWidth() + 1), uint32(still.Bounds().IntegerHeight() + 1));
}

} // namespace

// Asked for, interlaced frames are deinterlaced, one still a frame, and say
// so; progressive frames stay exactly as they were.
TEST(StillLooks, InterlacedFramesLoseTheirCombsWhenAskedAndNoOtherPixelChanges)
{
	constexpr uint32 width = 320;
	constexpr uint32 height = 240;
	const std::vector<uint8> moments = load("interlaced_moments.bgr0", size_t(2) * width * height * 4);
	ASSERT_FALSE(moments.empty()) << "interlaced_moments.bgr0";
	MovieDecomposer woven(media_fixtures::Ref("interlaced.mkv"), false);
	ASSERT_EQ(woven.InitCheck(), B_OK);
	ASSERT_EQ(woven.CountFrames(), 40);
	MovieDecomposer plain(media_fixtures::Ref("interlaced.mkv"), false);
	ASSERT_EQ(plain.InitCheck(), B_OK);
	woven.SetDeinterlace(true);
	// Later first: the setting holds from one frame to any other.
	const struct {
		int64 frame;
		int moment;
	} frames[] = {{12, 1}, {3, 0}};
	for (const auto& [frame, moment] : frames) {
		SCOPED_TRACE(frame);
		std::unique_ptr<BBitmap> combed(plain.GetBitmap(frame));
		std::unique_ptr<BBitmap> still(woven.GetBitmap(frame));
		ASSERT_NE(combed, nullptr);
		ASSERT_NE(still, nullptr);
		ASSERT_EQ(still->Bounds(), combed->Bounds());
		// The rows of the moment of the first field, whole, alternate by
		// its edges alone: measured 2.6 and 3.1; woven, 3.9 and 4.1;
		// deinterlaced, 2.0 and 2.4.
		const double own = combing(moments.data() + size_t(moment) * width * height * 4,
			size_t(width) * 4, width, height);
		EXPECT_GT(combing(*combed), own * 1.25);
		EXPECT_LE(combing(*still), own);
		frame_facts facts;
		ASSERT_EQ(woven.GetFrameFacts(&facts), B_OK);
		EXPECT_TRUE(facts.interlaced);
		EXPECT_TRUE(facts.deinterlaced);
		ASSERT_EQ(plain.GetFrameFacts(&facts), B_OK);
		EXPECT_TRUE(facts.interlaced);
		EXPECT_FALSE(facts.deinterlaced);
	}

	MovieDecomposer progressive(media_fixtures::Ref("h264.mp4"), false);
	MovieDecomposer asked(media_fixtures::Ref("h264.mp4"), false);
	ASSERT_EQ(progressive.InitCheck(), B_OK);
	ASSERT_EQ(asked.InitCheck(), B_OK);
	asked.SetDeinterlace(true);
	for (int64 frame : {0, 57}) {
		std::unique_ptr<BBitmap> as(progressive.GetBitmap(frame));
		std::unique_ptr<BBitmap> still(asked.GetBitmap(frame));
		ASSERT_NE(as, nullptr);
		ASSERT_NE(still, nullptr);
		ASSERT_EQ(as->BitsLength(), still->BitsLength());
		EXPECT_EQ(memcmp(as->Bits(), still->Bits(), size_t(as->BitsLength())), 0) << frame;
		frame_facts facts;
		ASSERT_EQ(asked.GetFrameFacts(&facts), B_OK);
		EXPECT_FALSE(facts.deinterlaced);
	}
}
