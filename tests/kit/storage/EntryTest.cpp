/*
 * Builds a small real folder tree for each test and checks how paths turn into entry_refs and
 * BEntry objects. Results are turned back into text through BPath and compared with paths built
 * from fDir, which match only while fDir's own path contains no links. The expectations rest on
 * one rule: links in the folder part of a path are resolved, while a link as the last component
 * stays itself unless a BEntry is asked to traverse it.
 */
#include <Entry.h>
#include <Path.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "TempDir.h"

namespace {

// A failed ASSERT_GE leaves only this function, so the caller goes on after it.
void Touch(const std::string& path)
{
	int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
	ASSERT_GE(fd, 0) << path;
	close(fd);
}

// Relative link targets count from the folder that holds the link, so link2 reaches the movie in
// two hops through link. Nothing creates gone.mp4, and loop points at itself.
class EntryTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(fDir.Valid());
		ASSERT_EQ(0, mkdir((fDir / "folder").c_str(), 0755));
		Touch(fDir / "folder/movie.mp4");
		ASSERT_EQ(0, symlink("folder/movie.mp4", (fDir / "link").c_str()));
		ASSERT_EQ(0, symlink("link", (fDir / "link2").c_str()));
		ASSERT_EQ(0, symlink((fDir / "folder").c_str(), (fDir / "folderlink").c_str()));
		ASSERT_EQ(0, symlink("gone.mp4", (fDir / "dangling").c_str()));
		ASSERT_EQ(0, symlink("loop", (fDir / "loop").c_str()));
	}

	// Path() is null for a ref that gives no path. The placeholder keeps that null out of
	// std::string and shows up in the failed comparison.
	std::string PathOf(const entry_ref& ref)
	{
		BPath path(&ref);
		return path.Path() ? path.Path() : "(invalid)";
	}

	TempDir fDir;
};

TEST_F(EntryTest, GetRefForPath)
{
	// The last component need not exist, as not-yet.png shows, but its folder must. The long name
	// is one byte over NAME_MAX, the shortest that has to be refused.
	struct Case {
		std::string path;
		status_t status;
		std::string resolved;
	} cases[] = {
		{fDir / "folder/movie.mp4", B_OK, fDir / "folder/movie.mp4"},
		{fDir / "folder/not-yet.png", B_OK, fDir / "folder/not-yet.png"},
		{fDir / "folder/", B_OK, fDir / "folder"},
		{fDir / "folderlink/movie.mp4", B_OK, fDir / "folder/movie.mp4"},
		{fDir / "link", B_OK, fDir / "link"},
		{fDir / "folder/../folder/./movie.mp4", B_OK, fDir / "folder/movie.mp4"},
		{fDir / "folder/..", B_OK, fDir.Path()},
		{"/", B_OK, "/"},
		{fDir / "missing/movie.mp4", B_ENTRY_NOT_FOUND, ""},
		{fDir / "folder/movie.mp4/x", B_NOT_A_DIRECTORY, ""},
		{fDir / std::string(NAME_MAX + 1, 'n'), B_NAME_TOO_LONG, ""},
		{"", B_BAD_VALUE, ""},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.path);
		entry_ref ref;
		ASSERT_EQ(c.status, get_ref_for_path(c.path.c_str(), &ref));
		if (c.status == B_OK) {
			EXPECT_EQ(c.resolved, PathOf(ref));
		}
	}
	entry_ref ref;
	EXPECT_EQ(B_BAD_VALUE, get_ref_for_path(nullptr, &ref));
}

TEST_F(EntryTest, RefNamesDeviceFolderAndLeaf)
{
	entry_ref ref;
	ASSERT_EQ(B_OK, get_ref_for_path((fDir / "folderlink/movie.mp4").c_str(), &ref));
	struct stat st;
	ASSERT_EQ(0, stat((fDir / "folder").c_str(), &st));
	// The ref holds the device and inode of the containing folder, not of the movie. It was
	// reached through folderlink, yet has to match folder itself.
	EXPECT_EQ(st.st_dev, ref.device);
	EXPECT_EQ(st.st_ino, ref.directory);
	EXPECT_STREQ("movie.mp4", ref.name);
	EXPECT_STREQ((fDir / "folder").c_str(), ref.directory_path());
}

TEST_F(EntryTest, RelativePathsResolveAgainstTheWorkingFolder)
{
	// The working folder belongs to the whole process, so no ASSERT stands between the two chdir
	// calls: an early return would leave later tests in a folder that is gone. The results are
	// checked once it is restored, which also shows that they no longer depend on it.
	char* saved = getcwd(nullptr, 0);
	ASSERT_NE(nullptr, saved);
	ASSERT_EQ(0, chdir((fDir / "folder").c_str()));
	entry_ref ref;
	status_t status = get_ref_for_path("movie.mp4", &ref);
	BEntry entry("../link", true);
	EXPECT_EQ(0, chdir(saved));
	free(saved);
	ASSERT_EQ(B_OK, status);
	EXPECT_EQ(fDir / "folder/movie.mp4", PathOf(ref));
	BPath path;
	ASSERT_EQ(B_OK, entry.GetPath(&path));
	EXPECT_EQ(fDir / "folder/movie.mp4", std::string(path.Path()));
}

TEST_F(EntryTest, TraverseFollowsLinksToTheFinalTarget)
{
	struct Case {
		const char* leaf;
		bool traverse;
		status_t status;
		std::string path;
		bool exists;
		bool isLink;
	} cases[] = {
		{"link2", true, B_OK, fDir / "folder/movie.mp4", true, false},
		{"link2", false, B_OK, fDir / "link2", true, true},
		{"folderlink", true, B_OK, fDir / "folder", true, false},
		{"dangling", true, B_OK, fDir / "gone.mp4", false, false},
		{"dangling", false, B_OK, fDir / "dangling", true, true},
		{"loop", true, B_LINK_LIMIT, "", false, false},
		{"folder/movie.mp4", true, B_OK, fDir / "folder/movie.mp4", true, false},
		{"removed.mp4", true, B_OK, fDir / "removed.mp4", false, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(std::string(c.leaf) + (c.traverse ? " traversed" : ""));
		entry_ref ref;
		// This succeeds even for loop and dangling, because the last link is not followed here.
		// Only the BEntry below follows it.
		ASSERT_EQ(B_OK, get_ref_for_path((fDir / c.leaf).c_str(), &ref));
		BEntry entry(&ref, c.traverse);
		ASSERT_EQ(c.status, entry.InitCheck());
		EXPECT_EQ(c.exists, entry.Exists());
		EXPECT_EQ(c.isLink, entry.IsSymLink());
		if (c.status != B_OK)
			continue;
		BPath path;
		ASSERT_EQ(B_OK, entry.GetPath(&path));
		EXPECT_EQ(c.path, path.Path());
		entry_ref back;
		ASSERT_EQ(B_OK, entry.GetRef(&back));
		EXPECT_EQ(c.path, PathOf(back));
	}
}

TEST_F(EntryTest, StatNameParentAndRemove)
{
	BEntry entry((fDir / "folder/movie.mp4").c_str());
	ASSERT_EQ(B_OK, entry.InitCheck());
	EXPECT_TRUE(entry.IsFile());
	EXPECT_FALSE(entry.IsDirectory());
	char name[B_FILE_NAME_LENGTH];
	ASSERT_EQ(B_OK, entry.GetName(name));
	EXPECT_STREQ("movie.mp4", name);

	BEntry parent;
	ASSERT_EQ(B_OK, entry.GetParent(&parent));
	EXPECT_TRUE(parent.IsDirectory());
	EXPECT_TRUE(parent == BEntry((fDir / "folderlink").c_str(), true));

	// Removing the file does not unset the entry: it still names the place, so InitCheck stays
	// B_OK while a second Remove fails.
	ASSERT_EQ(B_OK, entry.Remove());
	EXPECT_FALSE(entry.Exists());
	EXPECT_EQ(B_OK, entry.InitCheck());
	EXPECT_NE(B_OK, entry.Remove());

	BEntry unset;
	EXPECT_EQ(B_NO_INIT, unset.InitCheck());
	EXPECT_FALSE(unset.Exists());
	BPath path;
	EXPECT_EQ(B_NO_INIT, unset.GetPath(&path));
	EXPECT_EQ(nullptr, path.Path());
	EXPECT_EQ(B_BAD_VALUE, BEntry(static_cast<const entry_ref*>(nullptr)).InitCheck());
	EXPECT_EQ(B_ENTRY_NOT_FOUND, BEntry((fDir / "missing/x").c_str()).InitCheck());
}

} // namespace
