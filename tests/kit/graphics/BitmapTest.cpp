// A bitmap on its own: the buffer it has when it can be made, and none, with
// the reason, when its size is empty, absurd or more than memory holds.

#include <gtest/gtest.h>

#include <Bitmap.h>

TEST(BitmapTest, ValidBitmapsAndInvalidOnesWithoutABuffer)
{
	BBitmap rgb(BRect(0, 0, 9, 4), B_RGB32);
	ASSERT_TRUE(rgb.IsValid());
	EXPECT_EQ(rgb.Bounds(), BRect(0, 0, 9, 4));
	EXPECT_EQ(rgb.BytesPerRow(), 40);
	EXPECT_EQ(rgb.BitsLength(), 200);
	EXPECT_EQ(rgb.ColorSpace(), B_RGB32);
	EXPECT_NE(rgb.Bits(), nullptr);

	BBitmap rgba(BRect(0, 0, 0, 0), B_RGBA32);
	ASSERT_TRUE(rgba.IsValid());
	EXPECT_EQ(rgba.ColorSpace(), B_RGBA32);
	EXPECT_EQ(rgba.BytesPerRow(), 4);

	struct Case {
		const char* what;
		BRect bounds;
	};
	const Case invalid[] = {
		{"empty", BRect()},
		{"negative width", BRect(0, 0, -5, 10)},
		{"absurd", BRect(0, 0, 1e9f, 1e9f)},
		// 100000 x 100000 x 4 bytes: 40 GB, refused by the allocator.
		{"too large to allocate", BRect(0, 0, 99999, 99999)},
	};
	for (const Case& c : invalid) {
		BBitmap bitmap(c.bounds, B_RGB32);
		EXPECT_FALSE(bitmap.IsValid()) << c.what;
		EXPECT_NE(bitmap.InitCheck(), B_OK) << c.what;
		EXPECT_EQ(bitmap.Bits(), nullptr) << c.what;
	}
}
