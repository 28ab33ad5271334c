// The bitmap stream: what it reads out as, and handing its bitmap back.

#include <gtest/gtest.h>

#include <cstring>

#include "BitmapStream.h"
#include "TranslationTestSupport.h"
#include "TranslatorRoster.h"

using namespace translation_test;

namespace {

// Reads four bytes, most significant first. The casts come before the shifts because a byte of
// 0x80 or more, promoted to int, would not fit when shifted by 24.
uint32 Big32(const uint8* p)
{
	return uint32(p[0]) << 24 | uint32(p[1]) << 16 | uint32(p[2]) << 8 | p[3];
}

float BigFloat(const uint8* p)
{
	uint32 bits = Big32(p);
	float value;
	memcpy(&value, &bits, sizeof(value));
	return value;
}

TEST(BitmapStream, ReadsOutAsHeaderThenRowsAndGivesTheBitmapBack)
{
	std::unique_ptr<BBitmap> owned = MakeBitmap(5, 3, Pattern::kDetailed, 12);
	BBitmap* bitmap = owned.release();
	const int32 length = bitmap->BitsLength();
	// A row is 5 * 4 + 12 = 32 bytes, so three rows make 96, and with the 32-byte header the
	// stream is 128 bytes long.
	ASSERT_EQ(length, (5 * 4 + 12) * 3);
	BBitmapStream stream(bitmap);

	off_t size = 0;
	ASSERT_EQ(stream.GetSize(&size), B_OK);
	EXPECT_EQ(size, 32 + length);

	// Ten bytes more than the stream holds, so the read must stop at the end and return the true
	// size.
	std::vector<uint8> all(size_t(size) + 10);
	ASSERT_EQ(stream.Read(all.data(), all.size()), ssize_t(size));
	EXPECT_EQ(Big32(&all[0]), B_TRANSLATOR_BITMAP);
	EXPECT_EQ(BigFloat(&all[4]), 0.f);
	EXPECT_EQ(BigFloat(&all[8]), 0.f);
	// The bounds are inclusive: 5 by 3 pixels reach from 0 to 4 and from 0 to 2.
	EXPECT_EQ(BigFloat(&all[12]), 4.f);
	EXPECT_EQ(BigFloat(&all[16]), 2.f);
	EXPECT_EQ(Big32(&all[20]), uint32(bitmap->BytesPerRow()));
	EXPECT_EQ(Big32(&all[24]), uint32(B_RGB32));
	EXPECT_EQ(Big32(&all[28]), uint32(length));
	EXPECT_EQ(memcmp(&all[32], bitmap->Bits(), size_t(length)), 0);
	EXPECT_EQ(stream.Read(all.data(), 1), 0);

	// A read that starts inside the header and runs into the rows.
	uint8 piece[8];
	// Bytes 28 to 31 are the header's last field, so the second half of piece is the first pixel.
	ASSERT_EQ(stream.ReadAt(28, piece, sizeof(piece)), ssize_t(sizeof(piece)));
	EXPECT_EQ(memcmp(piece + 4, bitmap->Bits(), 4), 0);

	BBitmap* back = nullptr;
	ASSERT_EQ(stream.DetachBitmap(&back), B_OK);
	EXPECT_EQ(back, bitmap);
	// A non-null start value, not to be dereferenced, shows that the failing call resets the
	// pointer itself.
	BBitmap* again = reinterpret_cast<BBitmap*>(1);
	EXPECT_EQ(stream.DetachBitmap(&again), B_ERROR);
	EXPECT_EQ(again, nullptr);
	// Once the bitmap is gone, reading is an error and not merely an end of data.
	EXPECT_LT(stream.ReadAt(0, piece, 1), 0);
	delete back;
}

TEST(BitmapStream, AnEmptyStreamBuildsTheBitmapWrittenIntoIt)
{
	// 'bits' to 'bits' through a translator: what comes out is the same
	// picture, padding and all.
	std::unique_ptr<BBitmap> original = MakeBitmap(33, 7, Pattern::kDetailed, 8);
	// Keeps the original reachable for the comparison below; source holds the bitmap until the
	// test ends.
	const BBitmap* raw = original.get();
	BBitmapStream source(original.release());
	BBitmapStream destination;
	BTranslatorRoster* roster = BTranslatorRoster::Default();
	translator_id* ids = nullptr;
	int32 count = 0;
	ASSERT_EQ(roster->GetAllTranslators(&ids, &count), B_OK);
	// Any translator will do for bitmap to bitmap, so the first one in the list is taken.
	ASSERT_EQ(roster->Translate(ids[0], &source, nullptr, &destination, B_TRANSLATOR_BITMAP),
		B_OK);
	delete[] ids;

	BBitmap* copy = nullptr;
	ASSERT_EQ(destination.DetachBitmap(&copy), B_OK);
	std::unique_ptr<BBitmap> owned(copy);
	ASSERT_TRUE(copy->IsValid());
	EXPECT_EQ(copy->Bounds(), raw->Bounds());
	// Equal row lengths matter here, since the memcmp below also covers the padding bytes.
	EXPECT_EQ(copy->BytesPerRow(), raw->BytesPerRow());
	EXPECT_EQ(copy->ColorSpace(), B_RGB32);
	ASSERT_EQ(copy->BitsLength(), raw->BitsLength());
	EXPECT_EQ(memcmp(copy->Bits(), raw->Bits(), size_t(raw->BitsLength())), 0);
}

TEST(BitmapStream, RefusesHeadersNoBitmapCouldMatch)
{
	struct Case {
		const char* what;
		uint32 magic;
		float right;
		uint32 rowBytes;
		uint32 dataSize;
		status_t expected;
	};
	// A matching header would have right 3 and bottom 1, that is 4 by 2 pixels, with 16 bytes a
	// row and 32 in all. Every case spoils one thing: 12 bytes cannot hold four pixels (24 is
	// still 12 * 2), 31 is not 16 * 2, and a right edge of -5 lies left of 0.
	const Case cases[] = {
		{"not a bitmap", four_char_code("PNG "), 3, 16, 32, B_NO_TRANSLATOR},
		{"rows too short", B_TRANSLATOR_BITMAP, 3, 12, 24, B_ILLEGAL_DATA},
		{"size disagrees", B_TRANSLATOR_BITMAP, 3, 16, 31, B_ILLEGAL_DATA},
		{"inverted bounds", B_TRANSLATOR_BITMAP, -5, 16, 32, B_ILLEGAL_DATA},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		uint8 header[32] = {};
		auto put = [&](int at, uint32 v) {
			header[at] = uint8(v >> 24);
			header[at + 1] = uint8(v >> 16);
			header[at + 2] = uint8(v >> 8);
			header[at + 3] = uint8(v);
		};
		uint32 bits;
		put(0, c.magic);
		memcpy(&bits, &c.right, 4);
		// Bytes 4 to 11, left and top, stay zero from the initialiser.
		put(12, bits);
		float bottom = 1;
		memcpy(&bits, &bottom, 4);
		put(16, bits);
		put(20, c.rowBytes);
		put(24, B_RGB32);
		put(28, c.dataSize);
		BBitmapStream stream;
		// The header is complete with this one write, so its verdict must come back from Write
		// itself in place of a byte count.
		EXPECT_EQ(stream.Write(header, sizeof(header)), ssize_t(c.expected));
	}
}

} // namespace
