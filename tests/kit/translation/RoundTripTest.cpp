// Each translator's files, read back by decoders that share no code with it.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "BitmapStream.h"
#include "TranslationTestSupport.h"
#include "TranslatorRoster.h"
#include "png/PNGTranslator.h"

using namespace translation_test;

namespace {

class Environment : public ::testing::Environment {
public:
	void SetUp() override { ArmWatchdog(240); }
};

const auto* const kWatchdog = ::testing::AddGlobalTestEnvironment(new Environment);

translator_id IdFor(uint32 type)
{
	BTranslatorRoster* roster = BTranslatorRoster::Default();
	translator_id* ids = nullptr;
	int32 count = 0;
	translator_id found = 0;
	if (roster->GetAllTranslators(&ids, &count) == B_OK) {
		for (int32 i = 0; i < count && !found; i++) {
			const translation_format* formats = nullptr;
			int32 n = 0;
			if (roster->GetOutputFormats(ids[i], &formats, &n) == B_OK && n > 1
				&& formats[1].type == type)
				found = ids[i];
		}
	}
	delete[] ids;
	return found;
}

// Encodes the bitmap through the default roster, as the export run does:
// a bitmap stream over it, no settings, then the bitmap taken back.
status_t Encode(std::unique_ptr<BBitmap>& bitmap, uint32 type, BMallocIO* out)
{
	BBitmapStream stream(bitmap.release());
	status_t status = BTranslatorRoster::Default()->Translate(IdFor(type), &stream, nullptr,
		out, type);
	BBitmap* back = nullptr;
	stream.DetachBitmap(&back);
	bitmap.reset(back);
	return status;
}

struct Format {
	const char* name;
	uint32 type;
	const char* extension;
	double minPSNR;          // 0: the file must hold the exact pixels
};

const Format kFormats[] = {
	{"PNG", B_PNG_FORMAT, "png", 0},
	{"JPEG", B_JPEG_FORMAT, "jpg", 36},
	{"WebP", B_WEBP_FORMAT, "webp", 36},
	{"TIFF", B_TIFF_FORMAT, "tif", 0},
	{"BMP", B_BMP_FORMAT, "bmp", 0},
	{"Targa", B_TGA_FORMAT, "tga", 0},
	{"PPM", B_PPM_FORMAT, "ppm", 0},
	{"QOI", B_QOI_FORMAT, "qoi", 0},
};

struct Size {
	int32 width;
	int32 height;
	int32 extraRowBytes;
};

// One pixel, odd sides that no block or stripe divides, a long thin strip,
// and rows padded well past width * 4.
const Size kSizes[] = {
	{1, 1, 0},
	{321, 241, 0},
	{8191, 3, 0},
	{97, 61, 36},
};

class RoundTrip : public ::testing::TestWithParam<Format> {};

TEST_P(RoundTrip, IndependentDecoderSeesOurPixels)
{
	const Format& format = GetParam();
	TempDir dir;
	ASSERT_FALSE(dir.Path().empty());
	for (const Size& size : kSizes) {
		SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " +"
			+ std::to_string(size.extraRowBytes));
		// Lossy formats are judged on a picture like a camera's; exact
		// ones on one where every bit differs.
		Pattern pattern = format.minPSNR > 0 ? Pattern::kSmooth : Pattern::kDetailed;
		std::unique_ptr<BBitmap> bitmap = MakeBitmap(size.width, size.height, pattern,
			size.extraRowBytes);
		ASSERT_TRUE(bitmap->IsValid());
		std::vector<uint8> expected = ExpectedRGB(*bitmap);

		BMallocIO out;
		ASSERT_EQ(Encode(bitmap, format.type, &out), B_OK);
		ASSERT_NE(bitmap, nullptr);
		std::string file = dir.File(std::string("frame.") + format.extension);
		ASSERT_TRUE(WriteFile(file, out.Buffer(), out.BufferLength()));

		int32 width = 0, height = 0;
		ASSERT_TRUE(ProbeSize(file, &width, &height));
		EXPECT_EQ(width, size.width);
		EXPECT_EQ(height, size.height);
		std::vector<uint8> decoded = DecodeWithFFmpeg(file);
		ASSERT_EQ(decoded.size(), expected.size());
		if (format.minPSNR == 0) {
			EXPECT_TRUE(decoded == expected) << "PSNR " << PSNR(decoded, expected);
		} else if (size.width * size.height >= 64) {
			EXPECT_GE(PSNR(decoded, expected), format.minPSNR);
		}
	}
}

INSTANTIATE_TEST_SUITE_P(Formats, RoundTrip, ::testing::ValuesIn(kFormats),
	[](const auto& info) { return std::string(info.param.name); });

TEST(RoundTrip, ImageMagickReadsTheExactFormatsToo)
{
	// A second reader for the formats whose readers differ most in what
	// they tolerate; ImageMagick is part of the test tools.
	if (!HaveImageMagick())
		GTEST_SKIP() << "ImageMagick is not installed";
	TempDir dir;
	for (const Format& format : kFormats) {
		if (format.minPSNR > 0 || format.type == B_QOI_FORMAT)
			continue;
		SCOPED_TRACE(format.name);
		std::unique_ptr<BBitmap> bitmap = MakeBitmap(321, 241, Pattern::kDetailed, 20);
		std::vector<uint8> expected = ExpectedRGB(*bitmap);
		BMallocIO out;
		ASSERT_EQ(Encode(bitmap, format.type, &out), B_OK);
		std::string file = dir.File(std::string("frame.") + format.extension);
		ASSERT_TRUE(WriteFile(file, out.Buffer(), out.BufferLength()));
		EXPECT_TRUE(DecodeWithImageMagick(file) == expected);
	}
}

// Flat areas (letterbox bars, titles on black) are where run-length and
// similar codings act: runs longer than one packet, runs of two, a lone
// speck, runs that end at a row's end, and the next row starting with the
// same colour.
TEST(RoundTrip, FlatAreasAndSpecksKeepEveryPixel)
{
	TempDir dir;
	std::unique_ptr<BBitmap> pattern = MakeBitmap(300, 9, Pattern::kDetailed);
	ASSERT_TRUE(pattern->IsValid());
	for (int32 y = 0; y < 9; y++) {
		uint8* row = static_cast<uint8*>(pattern->Bits()) + y * pattern->BytesPerRow();
		for (int32 x = 0; x < 300; x++) {
			uint8* pixel = row + x * 4;
			bool flat = y < 3 || (y < 6 && x % 7 < 2) || x >= 270;
			if (flat)
				memset(pixel, y == 4 && x == 150 ? 200 : 16, 3);
			if (y == 1 && x == 129)
				pixel[1] = 17;  // a speck that splits a long run
		}
	}
	for (const Format& format : kFormats) {
		if (format.minPSNR > 0)
			continue;
		SCOPED_TRACE(format.name);
		std::unique_ptr<BBitmap> bitmap = MakeBitmap(300, 9, Pattern::kDetailed);
		memcpy(bitmap->Bits(), pattern->Bits(), size_t(pattern->BitsLength()));
		std::vector<uint8> expected = ExpectedRGB(*bitmap);
		BMallocIO out;
		ASSERT_EQ(Encode(bitmap, format.type, &out), B_OK);
		std::string file = dir.File(std::string("flat.") + format.extension);
		ASSERT_TRUE(WriteFile(file, out.Buffer(), out.BufferLength()));
		EXPECT_TRUE(DecodeWithFFmpeg(file) == expected);
		if (HaveImageMagick() && format.type != B_QOI_FORMAT) {
			EXPECT_TRUE(DecodeWithImageMagick(file) == expected);
		}
	}
}

TEST(RoundTrip, AnyBitmapStreamAndOtherLayoutsGiveTheSameFile)
{
	// The bitmap read through a plain stream instead of lent in place, and
	// the same colours laid out as 24-bit and big-endian 32-bit pixels.
	std::unique_ptr<BBitmap> bitmap = MakeBitmap(50, 20, Pattern::kDetailed);
	BBitmap rgb24(bitmap->Bounds(), B_RGB24);
	BBitmap big(bitmap->Bounds(), B_RGB32_BIG);
	ASSERT_TRUE(rgb24.IsValid() && big.IsValid());
	for (int32 y = 0; y < 20; y++) {
		const uint8* in = static_cast<const uint8*>(bitmap->Bits()) + y * bitmap->BytesPerRow();
		uint8* out24 = static_cast<uint8*>(rgb24.Bits()) + y * rgb24.BytesPerRow();
		uint8* outBig = static_cast<uint8*>(big.Bits()) + y * big.BytesPerRow();
		for (int32 x = 0; x < 50; x++) {
			memcpy(out24 + x * 3, in + x * 4, 3);
			outBig[x * 4] = 0;
			outBig[x * 4 + 1] = in[x * 4 + 2];
			outBig[x * 4 + 2] = in[x * 4 + 1];
			outBig[x * 4 + 3] = in[x * 4];
		}
	}
	for (const Format& format : kFormats) {
		SCOPED_TRACE(format.name);
		translator_id id = IdFor(format.type);
		BMallocIO direct;
		BBitmapStream lent(bitmap.release());
		ASSERT_EQ(BTranslatorRoster::Default()->Translate(id, &lent, nullptr, &direct,
			format.type), B_OK);
		BBitmap* back = nullptr;
		lent.DetachBitmap(&back);
		bitmap.reset(back);

		BMallocIO plain;
		BBitmapStream again(bitmap.release());
		uint8 buffer[4096];
		ssize_t got;
		while ((got = again.Read(buffer, sizeof(buffer))) > 0)
			plain.Write(buffer, size_t(got));
		again.DetachBitmap(&back);
		bitmap.reset(back);
		plain.Seek(0, SEEK_SET);
		BMallocIO copied;
		ASSERT_EQ(BTranslatorRoster::Default()->Translate(id, &plain, nullptr, &copied,
			format.type), B_OK);
		ASSERT_EQ(copied.BufferLength(), direct.BufferLength());
		EXPECT_EQ(memcmp(copied.Buffer(), direct.Buffer(), direct.BufferLength()), 0);

		if (format.minPSNR > 0)
			continue;
		for (BBitmap* other : {&rgb24, &big}) {
			BMallocIO out;
			BMallocIO source;
			// A stream of the other layout, built by hand from its rows.
			uint8 header[32] = {};
			auto put = [&](int at, uint32 v) {
				header[at] = uint8(v >> 24);
				header[at + 1] = uint8(v >> 16);
				header[at + 2] = uint8(v >> 8);
				header[at + 3] = uint8(v);
			};
			float right = 49, bottom = 19;
			uint32 bits;
			put(0, B_TRANSLATOR_BITMAP);
			memcpy(&bits, &right, 4);
			put(12, bits);
			memcpy(&bits, &bottom, 4);
			put(16, bits);
			put(20, uint32(other->BytesPerRow()));
			put(24, uint32(other->ColorSpace()));
			put(28, uint32(other->BitsLength()));
			source.Write(header, sizeof(header));
			source.Write(other->Bits(), size_t(other->BitsLength()));
			source.Seek(0, SEEK_SET);
			ASSERT_EQ(BTranslatorRoster::Default()->Translate(id, &source, nullptr, &out,
				format.type), B_OK);
			ASSERT_EQ(out.BufferLength(), direct.BufferLength());
			EXPECT_EQ(memcmp(out.Buffer(), direct.Buffer(), direct.BufferLength()), 0);
		}
	}
}

TEST(RoundTrip, PNGBytesDoNotDependOnTheNumberOfCores)
{
	// Tall enough for many stripes; the file must be the same whether one
	// thread or many compress it, and must decode exactly.
	std::unique_ptr<BBitmap> bitmap = MakeBitmap(640, 900, Pattern::kDetailed);
	std::vector<uint8> expected = ExpectedRGB(*bitmap);
	std::vector<uint8> first;
	TempDir dir;
	for (int threads : {1, 3, 16}) {
		SCOPED_TRACE(threads);
		png_stripe_options options = PNGTranslator::DefaultOptions();
		options.threads = threads;
		PNGTranslator translator(options);
		BBitmapStream stream(bitmap.release());
		BMallocIO out;
		ASSERT_EQ(translator.Translate(&stream, nullptr, B_PNG_FORMAT, &out), B_OK);
		BBitmap* back = nullptr;
		stream.DetachBitmap(&back);
		bitmap.reset(back);
		const uint8* bytes = static_cast<const uint8*>(out.Buffer());
		if (first.empty()) {
			first.assign(bytes, bytes + out.BufferLength());
			std::string file = dir.File("tall.png");
			ASSERT_TRUE(WriteFile(file, bytes, out.BufferLength()));
			EXPECT_TRUE(DecodeWithFFmpeg(file) == expected);
		} else {
			EXPECT_TRUE(std::vector<uint8>(bytes, bytes + out.BufferLength()) == first);
		}
	}
}

} // namespace
