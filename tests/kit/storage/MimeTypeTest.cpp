/*
 * Checks which strings BMimeType accepts as a type, how a supertype is cut from a full type, and
 * how types compare. The tests build their objects from literals and share no state, so they can
 * run in any order.
 */
#include <MimeType.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MimeTypeTest, Validity)
{
	// The limit counts the terminating null, so the longest valid type has one character less than
	// B_MIME_TYPE_LENGTH.
	const std::string longest(B_MIME_TYPE_LENGTH - 1, 'a');
	const std::string tooLong(B_MIME_TYPE_LENGTH, 'a');
	struct Case {
		const char* type;
		bool valid;
	} cases[] = {
		{"video", true},
		{"video/mpeg", true},
		{"VIDEO/MPEG", true},
		{"video/x-theora+ogg", true},
		{"application/vnd.ms-asf", true},
		{"application/x-vnd.Be-directory", true},
		{longest.c_str(), true},
		{tooLong.c_str(), false},
		{"", false},
		{nullptr, false},
		{"/mpeg", false},
		{"video/", false},
		{"video/mpeg/x", false},
		{"video mpeg", false},
		{"video/mp;eg", false},
		{"vid\"eo", false},
		{"vidéo/mpeg", false},
		{"video/mpeg\n", false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.type ? c.type : "(null)");
		EXPECT_EQ(c.valid, BMimeType::IsValid(c.type));
		BMimeType type(c.type);
		EXPECT_EQ(c.valid ? B_OK : B_BAD_VALUE, type.InitCheck());
		EXPECT_EQ(c.valid, type.Type() != nullptr);
	}
}

TEST(MimeTypeTest, SupertypeOnlyOfAFullType)
{
	BMimeType super;
	ASSERT_EQ(B_OK, BMimeType("VIDEO/MPEG").GetSupertype(&super));
	EXPECT_STREQ("VIDEO", super.Type());
	EXPECT_TRUE(super.IsSupertypeOnly());

	// super still holds "VIDEO" from the call above, so the null check that follows proves that a
	// failed call clears it.
	EXPECT_EQ(B_BAD_VALUE, BMimeType("video").GetSupertype(&super));
	EXPECT_EQ(nullptr, super.Type());
	EXPECT_EQ(B_NO_INIT, BMimeType("not a type").GetSupertype(&super));
	EXPECT_EQ(B_BAD_VALUE, BMimeType("video/mpeg").GetSupertype(nullptr));
}

TEST(MimeTypeTest, ComparisonIgnoresCase)
{
	BMimeType video("Video");
	BMimeType mpeg("video/MPEG");
	EXPECT_TRUE(mpeg == "VIDEO/mpeg");
	EXPECT_TRUE(mpeg == BMimeType("video/mpeg"));
	EXPECT_FALSE(mpeg == video);
	EXPECT_TRUE(video.Contains(&mpeg));
	EXPECT_FALSE(mpeg.Contains(&video));
	BMimeType image("image/png");
	EXPECT_FALSE(video.Contains(&image));
	// An unset type differs even from a valid string; the comparison must cope with having no
	// text.
	EXPECT_FALSE(BMimeType() == "video");
}

} // namespace
