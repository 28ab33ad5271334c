// The default roster: its translators in order, and what each says it writes.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Translator.h"
#include "TranslatorRoster.h"

namespace {

// What one translator must announce for its own file format; type is also the key for asking its
// file extensions.
struct Expected {
	const char* name;
	uint32 type;
	const char* mime;
	const char* extension;
};

// Rows are matched to translators by position, so adding, removing or moving a translator in the
// default roster means changing this table too.
const Expected kOrder[] = {
	{"PNG image", B_PNG_FORMAT, "image/png", "png"},
	{"JPEG image", B_JPEG_FORMAT, "image/jpeg", "jpg"},
	{"WebP image", B_WEBP_FORMAT, "image/webp", "webp"},
	{"TIFF image", B_TIFF_FORMAT, "image/tiff", "tif"},
	{"BMP image", B_BMP_FORMAT, "image/bmp", "bmp"},
	{"Targa image", B_TGA_FORMAT, "image/x-tga", "tga"},
	{"PPM image", B_PPM_FORMAT, "image/x-portable-pixmap", "ppm"},
	{"QOI image", B_QOI_FORMAT, "image/qoi", "qoi"},
};

TEST(TranslatorRoster, DefaultListsThePictureWritersInOrderWithBitsFirst)
{
	BTranslatorRoster* roster = BTranslatorRoster::Default();
	ASSERT_NE(roster, nullptr);
	EXPECT_EQ(roster, BTranslatorRoster::Default());

	translator_id* ids = nullptr;
	int32 count = 0;
	ASSERT_EQ(roster->GetAllTranslators(&ids, &count), B_OK);
	// This has to stop the test on a mismatch, because the loop uses count to index kOrder.
	ASSERT_EQ(count, int32(std::size(kOrder)));
	for (int32 i = 0; i < count; i++) {
		SCOPED_TRACE(kOrder[i].name);
		const translation_format* formats = nullptr;
		int32 n = 0;
		ASSERT_EQ(roster->GetOutputFormats(ids[i], &formats, &n), B_OK);
		// Each translator offers bits at index 0 and its file format at index 1; the checks below
		// rely on those places.
		ASSERT_EQ(n, 2);
		EXPECT_EQ(formats[0].type, B_TRANSLATOR_BITMAP);
		EXPECT_EQ(formats[0].group, B_TRANSLATOR_BITMAP);
		EXPECT_EQ(formats[1].type, kOrder[i].type);
		EXPECT_EQ(formats[1].group, B_TRANSLATOR_BITMAP);
		EXPECT_STREQ(formats[1].name, kOrder[i].name);
		EXPECT_STREQ(formats[1].MIME, kOrder[i].mime);
		EXPECT_GT(formats[1].quality, 0.f);
		EXPECT_GT(formats[1].capability, 0.f);

		ASSERT_EQ(roster->GetInputFormats(ids[i], &formats, &n), B_OK);
		// Bits are the sole input, so these translators write picture files but do not announce
		// reading them.
		ASSERT_EQ(n, 1);
		EXPECT_EQ(formats[0].type, B_TRANSLATOR_BITMAP);

		const char* name = nullptr;
		const char* info = nullptr;
		int32 version = 0;
		ASSERT_EQ(roster->GetTranslatorInfo(ids[i], &name, &info, &version), B_OK);
		EXPECT_GT(strlen(name), 0u);
		EXPECT_GT(strlen(info), 0u);
		EXPECT_GT(version, 0);

		const char* const* extensions = nullptr;
		ASSERT_EQ(roster->GetFileExtensions(ids[i], kOrder[i].type, &extensions), B_OK);
		EXPECT_STREQ(extensions[0], kOrder[i].extension);
		// Bits are an output format too, yet have no file extension, so asking for one is an error
		// and not an empty list.
		EXPECT_EQ(roster->GetFileExtensions(ids[i], B_TRANSLATOR_BITMAP, &extensions),
			B_NAME_NOT_FOUND);
	}
	// The id array belongs to the caller, unlike the format, name and extension pointers, which
	// are only borrowed here.
	delete[] ids;
}

TEST(TranslatorRoster, UnknownIdsAndEmptyRosters)
{
	BTranslatorRoster* roster = BTranslatorRoster::Default();
	const translation_format* formats = nullptr;
	int32 n = -1;
	// The lowest and highest values and 9, an id not in use while the roster holds its eight
	// translators.
	for (translator_id bad : {translator_id(0), translator_id(9), translator_id(0xffffffff)}) {
		EXPECT_EQ(roster->GetOutputFormats(bad, &formats, &n), B_NO_TRANSLATOR);
		// All outputs are null here, so the unknown id has to be what decides the result.
		EXPECT_EQ(roster->GetTranslatorInfo(bad, nullptr, nullptr, nullptr), B_NO_TRANSLATOR);
		BMallocIO source, destination;
		EXPECT_EQ(roster->Translate(bad, &source, nullptr, &destination, B_PNG_FORMAT),
			B_NO_TRANSLATOR);
	}

	BTranslatorRoster empty;
	// Starting from a junk pointer and -1 shows that an empty roster really writes both outputs
	// instead of leaving them alone.
	translator_id* ids = reinterpret_cast<translator_id*>(1);
	int32 count = -1;
	EXPECT_EQ(empty.GetAllTranslators(&ids, &count), B_OK);
	EXPECT_EQ(ids, nullptr);
	EXPECT_EQ(count, 0);
	// A missing output pointer is refused even when there is nothing to list.
	EXPECT_EQ(empty.GetAllTranslators(nullptr, &count), B_BAD_VALUE);
}

} // namespace
