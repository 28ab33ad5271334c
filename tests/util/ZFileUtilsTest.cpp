/*
 * Checks ZFileUtils::IsThisType against a table of wanted types and directory entries. The fixture
 * makes the entries in a temporary folder: files and a folder with a type stored on them, media
 * made by ffmpeg, symlinks, and a file deleted after its ref was taken. The test turns each entry
 * name into an entry_ref through a cache and compares the answer with the row. Where the file
 * system keeps no stored types, the rows that need them are passed over and the test ends as
 * skipped, after the other rows were checked.
 */
#include <ZFileUtils.h>

#include <Entry.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>

#include "TestFiles.h"

namespace {

using namespace test_files;

const char* const kFolder = "application/x-vnd.Be-directory";

// Every kind of entry a drop can carry, made for real in one folder.
class ZFileUtilsTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(fDir.Valid());
		// Stored() reads this flag, so it is set before the first call; set later, the files would
		// lack the types their rows rely on.
		fStoredTypes = KeepsStoredTypes(fDir.Path());
		ASSERT_TRUE(MakeMedia(fDir.Path(), "clip")) << "the ffmpeg command-line tool is needed";

		Stored("mpeg", "video/mpeg");
		Stored("mpeg-capitals", "VIDEO/MPEG");
		Stored("bare-video", "video");
		Stored("quicktime", "video/quicktime");
		Stored("avi", "video/avi");
		Stored("not-a-type", "video/");
		Stored("file-typed-as-folder", kFolder);
		ASSERT_EQ(0, symlink("quicktime", Path("link-to-quicktime").c_str()));

		// The length is passed because the zero byte would otherwise end the string after two
		// bytes.
		ASSERT_TRUE(Put(Path("no-type"), std::string("\x01\x02\x00\xfe\xff", 5)));
		ASSERT_TRUE(Put(Path("notes.txt"), "some words\n"));
		ASSERT_EQ(0, mkdir(Path("folder").c_str(), 0755));
		ASSERT_EQ(0, mkdir(Path("typed-folder").c_str(), 0755));
		// The folder is made either way, since one of its rows must also hold with no type stored.
		if (fStoredTypes) {
			ASSERT_TRUE(StoreType(Path("typed-folder"), kFolder));
		}
		ASSERT_EQ(0, symlink(Path("folder").c_str(), Path("link-to-folder").c_str()));
		ASSERT_EQ(0, symlink("clip.mp4", Path("link-to-movie").c_str()));
		ASSERT_EQ(0, symlink("gone.mp4", Path("dangling").c_str()));
		ASSERT_TRUE(Put(Path("removed.mp4"), "soon gone"));
		// Taken while the file exists. The table's later Ref() finds this one in fRefs and so gets
		// a ref to an entry that is gone.
		Ref("removed.mp4");
		ASSERT_EQ(0, unlink(Path("removed.mp4").c_str()));
	}

	std::string Path(const std::string& leaf) const { return fDir / leaf; }

	void Stored(const std::string& leaf, const char* type)
	{
		// Plain words under a name without an extension: a row that expects "video" can only be
		// met by the stored type.
		ASSERT_TRUE(Put(Path(leaf), "stored type only"));
		if (fStoredTypes) {
			ASSERT_TRUE(StoreType(Path(leaf), type));
		}
	}

	// The pointer stays good while more refs are added, since a map does not move its elements. A
	// failed lookup is reported and its ref is cached too.
	const entry_ref* Ref(const std::string& leaf)
	{
		auto found = fRefs.find(leaf);
		if (found != fRefs.end())
			return &found->second;
		entry_ref ref;
		EXPECT_EQ(B_OK, get_ref_for_path(Path(leaf).c_str(), &ref)) << leaf;
		return &fRefs.emplace(leaf, ref).first->second;
	}

	TempDir fDir;
	bool fStoredTypes = false;
	std::map<std::string, entry_ref> fRefs;
};

TEST_F(ZFileUtilsTest, WorkedCases)
{
	const struct Case {
		const char* wanted;
		const char* entry;
		bool result;
		// Also set on rows that expect false, such as "video/mpeg" for "quicktime": with no type
		// stored they would prove nothing.
		bool needsStoredType;
	} cases[] = {
		// Types stored with the entry.
		{"video", "mpeg", true, true},
		{"video", "mpeg-capitals", true, true},
		{"video", "bare-video", true, true},
		{"video", "link-to-quicktime", true, true},
		{"video", "no-type", false, false},
		{"video", "typed-folder", false, true},
		{"video/mpeg", "mpeg", true, true},
		{"video/mpeg", "quicktime", false, true},
		{"Video", "avi", true, true},
		{"video", "not-a-type", false, true},
		{"video/", "not-a-type", true, true},
		// Folders, whatever is stored with them.
		{kFolder, "typed-folder", true, false},
		{kFolder, "folder", true, false},
		{kFolder, "link-to-folder", true, false},
		{"APPLICATION/X-VND.BE-DIRECTORY", "folder", true, false},
		{kFolder, "notes.txt", false, false},
		{kFolder, "no-type", false, false},
		{kFolder, "file-typed-as-folder", true, true},
		{"application", "typed-folder", true, true},
		{"application", "folder", false, false},
		{"video", "folder", false, false},
		// Types found from the file's name and content.
		{"video", "clip.mp4", true, false},
		{"video", "clip.mkv", true, false},
		{"video", "clip.avi", true, false},
		{"video", "clip.ts", true, false},
		{"video", "clip.webm", true, false},
		{"video", "link-to-movie", true, false},
		{"video/mp4", "clip.mp4", true, false},
		{"VIDEO/MP4", "link-to-movie", true, false},
		{"video/quicktime", "clip.mp4", false, false},
		{"video", "clip.png", false, false},
		{"image", "clip.png", true, false},
		{"video", "clip.wav", false, false},
		{"video", "notes.txt", false, false},
		{kFolder, "clip.mp4", false, false},
		// Entries that cannot be reached.
		{"video", "removed.mp4", false, false},
		{kFolder, "removed.mp4", false, false},
		{"video", "dangling", false, false},
		{kFolder, "dangling", false, false},
		// No wanted type.
		{nullptr, "mpeg", false, false},
		{nullptr, "folder", false, false},
	};
	int skipped = 0;
	for (const Case& c : cases) {
		if (c.needsStoredType && !fStoredTypes) {
			skipped++;
			continue;
		}
		// A std::string cannot be built from a null pointer, hence the substitute for the rows
		// without a wanted type.
		SCOPED_TRACE(std::string(c.wanted ? c.wanted : "(null)") + " for " + c.entry);
		EXPECT_EQ(c.result, ZFileUtils::IsThisType(Ref(c.entry), c.wanted));
	}
	EXPECT_FALSE(ZFileUtils::IsThisType(nullptr, "video"));
	EXPECT_FALSE(ZFileUtils::IsThisType(nullptr, kFolder));
	if (skipped > 0)
		GTEST_SKIP() << skipped << " cases need stored types, which this file system cannot keep";
}

} // namespace
