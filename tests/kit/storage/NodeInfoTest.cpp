#include <Entry.h>
#include <File.h>
#include <MimeType.h>
#include <Node.h>
#include <NodeInfo.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "TestFiles.h"

namespace {

using namespace test_files;

// The type BNodeInfo gives for the file at path, or "" when it gives none.
std::string TypeOf(const std::string& path, status_t* status = nullptr)
{
	BEntry entry(path.c_str(), true);
	BNode node(&entry);
	BNodeInfo info(&node);
	char type[B_MIME_TYPE_LENGTH];
	memset(type, 'x', sizeof(type));
	status_t result = info.GetType(type);
	if (status)
		*status = result;
	return result == B_OK ? std::string(type) : std::string();
}

class NodeInfoTest : public testing::Test {
protected:
	static void SetUpTestSuite()
	{
		sMedia = new TempDir;
		ASSERT_TRUE(sMedia->Valid());
		ASSERT_TRUE(MakeMedia(sMedia->Path(), "clip")) << "the ffmpeg command-line tool is needed";
	}
	static void TearDownTestSuite()
	{
		delete sMedia;
		sMedia = nullptr;
	}

	static TempDir* sMedia;
	TempDir fDir;
};

TempDir* NodeInfoTest::sMedia = nullptr;

TEST_F(NodeInfoTest, EveryMovieContainerIsAVideoType)
{
	for (const Container& c : MovieContainers()) {
		std::string path = *sMedia / (std::string("clip.") + c.extension);
		SCOPED_TRACE(path);
		std::string type = TypeOf(path);
		BMimeType mime(type.c_str());
		BMimeType super;
		ASSERT_EQ(B_OK, mime.GetSupertype(&super)) << "type: " << type;
		EXPECT_STREQ("video", super.Type()) << "type: " << type;
	}
}

TEST_F(NodeInfoTest, SoundPicturesAndTextAreNotVideo)
{
	ASSERT_TRUE(Put(fDir / "notes.txt", "Frames to keep: 1, 5, 9\n"));
	ASSERT_TRUE(Put(fDir / "README", "plain words without a name that says so\n"));
	const struct {
		std::string path;
		const char* supertype;
	} cases[] = {
		{*sMedia / "clip.wav", "audio"},
		{*sMedia / "clip.mp3", "audio"},
		{*sMedia / "clip.png", "image"},
		{fDir / "notes.txt", "text"},
		{fDir / "README", "text"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.path);
		std::string type = TypeOf(c.path);
		EXPECT_EQ(0u, type.rfind(std::string(c.supertype) + "/", 0)) << "type: " << type;
	}
}

TEST_F(NodeInfoTest, ContentDecidesWhereTheNameDoesNot)
{
	// Without a telling name the first bytes decide.
	std::string bare = fDir / "movie-without-extension";
	ASSERT_EQ(0, link((*sMedia / "clip.mp4").c_str(), bare.c_str()));
	EXPECT_EQ("video/mp4", TypeOf(bare));

	// ".ts" is also the extension of a program's translation files, which
	// are XML; the transport stream is told from them by its content.
	ASSERT_TRUE(Put(fDir / "strings.ts", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
		"<!DOCTYPE TS>\n<TS version=\"2.1\" language=\"de\"></TS>\n"));
	std::string type = TypeOf(fDir / "strings.ts");
	EXPECT_NE(0u, type.rfind("video/", 0)) << "type: " << type;
	EXPECT_EQ("video/mp2t", TypeOf(*sMedia / "clip.ts"));

	// An ASF file named as such holds a movie when its header says so.
	EXPECT_EQ("video/x-ms-asf", TypeOf(*sMedia / "clip.asf"));
	ASSERT_EQ(0, link((*sMedia / "clip.wav").c_str(), (fDir / "sound.asf").c_str()));
	EXPECT_NE(0u, TypeOf(fDir / "sound.asf").rfind("video/", 0));
}

TEST_F(NodeInfoTest, NodesWithoutAType)
{
	// Bytes that say nothing, under a name that says nothing.
	std::string blob("\x01\x02\x03\x00\xfe\xff\x10\x7f", 8);
	ASSERT_TRUE(Put(fDir / "blob", blob));
	ASSERT_EQ(0, mkdir((fDir / "folder").c_str(), 0755));
	ASSERT_EQ(0, mkfifo((fDir / "pipe.mp4").c_str(), 0644));
	const char* leaves[] = {"blob", "folder", "pipe.mp4", "missing.mp4"};
	for (const char* leaf : leaves) {
		SCOPED_TRACE(leaf);
		status_t status = B_OK;
		EXPECT_EQ("", TypeOf(fDir / leaf, &status));
		EXPECT_NE(B_OK, status);
	}
	status_t status = B_OK;
	TypeOf(fDir / "blob", &status);
	EXPECT_EQ(B_NO_MIME_TYPE, status);

	BNodeInfo unset;
	char type[B_MIME_TYPE_LENGTH];
	EXPECT_EQ(B_NO_INIT, unset.GetType(type));
	BNode node((fDir / "blob").c_str());
	BNodeInfo info(&node);
	EXPECT_EQ(B_BAD_VALUE, info.GetType(nullptr));
}

TEST_F(NodeInfoTest, AStoredTypeComesFirst)
{
	if (!KeepsStoredTypes(fDir.Path()))
		GTEST_SKIP() << "the test folder's file system keeps no user attributes";
	ASSERT_EQ(0, mkdir((fDir / "folder").c_str(), 0755));
	ASSERT_EQ(0, link((*sMedia / "clip.png").c_str(), (fDir / "picture.png").c_str()));
	ASSERT_TRUE(Put(fDir / "nul-terminated", "x"));
	ASSERT_EQ(0, setxattr((fDir / "nul-terminated").c_str(), "user.mime_type", "video/mpeg", 11, 0));
	ASSERT_TRUE(Put(fDir / "empty-attribute.txt", "x"));
	ASSERT_EQ(0, setxattr((fDir / "empty-attribute.txt").c_str(), "user.mime_type", "", 0, 0));

	BNode folder((fDir / "folder").c_str());
	ASSERT_EQ(B_OK, BNodeInfo(&folder).SetType("application/x-vnd.Be-directory"));
	BNode picture((fDir / "picture.png").c_str());
	ASSERT_EQ(B_OK, BNodeInfo(&picture).SetType("VIDEO/MPEG"));
	EXPECT_EQ(B_BAD_VALUE, BNodeInfo(&picture).SetType("not a type"));

	EXPECT_EQ("application/x-vnd.Be-directory", TypeOf(fDir / "folder"));
	EXPECT_EQ("VIDEO/MPEG", TypeOf(fDir / "picture.png"));
	EXPECT_EQ("video/mpeg", TypeOf(fDir / "nul-terminated"));
	EXPECT_EQ("text/plain", TypeOf(fDir / "empty-attribute.txt"));

	// A stored type too long for any type is refused, not cut short.
	std::string tooLong = "video/" + std::string(B_MIME_TYPE_LENGTH, 'x');
	ASSERT_TRUE(StoreType(fDir / "picture.png", tooLong.c_str()));
	status_t status = B_OK;
	EXPECT_EQ("", TypeOf(fDir / "picture.png", &status));
	EXPECT_EQ(B_BAD_DATA, status);
	std::string longest(B_MIME_TYPE_LENGTH - 1, 'v');
	ASSERT_TRUE(StoreType(fDir / "picture.png", longest.c_str()));
	EXPECT_EQ(longest, TypeOf(fDir / "picture.png"));

	// Removing the stored type brings back what the content says.
	ASSERT_EQ(B_OK, BNodeInfo(&picture).SetType(nullptr));
	EXPECT_EQ("image/png", TypeOf(fDir / "picture.png"));
	EXPECT_EQ(B_OK, BNodeInfo(&picture).SetType(nullptr));
}

TEST_F(NodeInfoTest, AFileOpenForWritingHasItsType)
{
	// Where the name leaves doubt (newer databases also match "*.png" to
	// animated PNG; a bare name says nothing), the bytes written so far
	// decide, though the file is open for writing only.
	const char* names[] = {"frame.png", "frame"};
	for (const char* name : names) {
		SCOPED_TRACE(name);
		BFile file((fDir / name).c_str(), B_WRITE_ONLY | B_CREATE_FILE);
		ASSERT_EQ(B_OK, file.InitCheck());
		ASSERT_EQ(8, file.Write("\x89PNG\r\n\x1a\n", 8));
		BNodeInfo info(&file);
		char type[B_MIME_TYPE_LENGTH];
		ASSERT_EQ(B_OK, info.GetType(type));
		EXPECT_STREQ("image/png", type);
	}
}

} // namespace
