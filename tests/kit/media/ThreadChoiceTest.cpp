// The decoder's threads by the work: frame threads for long runs, as many as
// the libraries would run on the cores there are, fewer on pictures too large
// to hold that many in flight; a seek no more frame threads than the pictures
// it decodes, and slices alone for one picture.

#include <gtest/gtest.h>

#include "DecoderThreads.h"

namespace {

TEST(ThreadChoice, FollowsTheCoresThePicturesAndTheWork)
{
	constexpr size_t kHd = 1920 * 1080 * 3 / 2;
	constexpr size_t kHuge = size_t(4096) * 4096 * 2;
	struct Case {
		int32 cores;
		size_t pictureBytes;
		int64 pictures;          // 0: a long run
		DecoderThreads expected;
		bool framesInFlight = true;
	};
	const Case cases[] = {
		{15, kHd, 0, {16, true}},
		{64, kHd, 0, {16, true}},
		{2, kHd, 0, {3, true}},
		{1, kHd, 0, {0, false}},
		{15, 0, 0, {16, true}},
		{15, kHuge, 0, {12, true}},
		{15, size_t(1) << 30, 0, {0, false}},
		{15, kHd, 126, {16, true}},
		{15, kHd, 5, {5, true}},
		{15, kHd, 2, {2, true}},
		{15, kHd, 1, {0, false}},
		{2, kHd, 126, {3, true}},
		{2, kHd, 1, {0, false}},
		{15, kHd, 0, {0, false}, false},
		{15, kHd, 126, {0, false}, false},
	};
	for (const Case& test : cases) {
		ThreadChoice choice(test.cores, test.pictureBytes, test.framesInFlight);
		DecoderThreads got = test.pictures == 0 ? choice.ForRun() : choice.ForPictures(test.pictures);
		EXPECT_EQ(got.count, test.expected.count)
			<< test.cores << " cores, " << test.pictureBytes << " bytes, " << test.pictures;
		EXPECT_EQ(got.framesInFlight, test.expected.framesInFlight)
			<< test.cores << " cores, " << test.pictureBytes << " bytes, " << test.pictures;
	}
}

} // namespace
