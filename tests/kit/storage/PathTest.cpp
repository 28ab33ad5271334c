/*
 * Checks how BPath builds, joins, copies and splits path strings, and when it consults the file
 * system. Most cases work on plain text and need no such file to exist. The last two tests create
 * real folders in a TempDir, since normalising and entry_ref lookups depend on what is on disk.
 * Throughout, a failed operation must leave the path invalid, with Path() null, rather than keep
 * its former text.
 */
#include <Entry.h>
#include <Path.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "TempDir.h"

namespace {

struct SetToCase {
	const char* dir;
	const char* leaf;
	status_t status;
	const char* path;  // null when Path() must be null
};

// Without normalising, "..", double slashes and a trailing slash stay as they are. Joining adds a
// slash only where dir lacks one: "/a/b" with "c" and "/a/b/" with "c.png" both get a single
// separator. An absolute leaf is an error.
TEST(PathTest, SetToKeepsTheStringItIsGiven)
{
	const SetToCase cases[] = {
		{"Drop Folder To Save", nullptr, B_OK, "Drop Folder To Save"},
		{"/no/such/folder", nullptr, B_OK, "/no/such/folder"},
		{"a/../b//c/", nullptr, B_OK, "a/../b//c/"},
		{"/a/b", "c", B_OK, "/a/b/c"},
		{"/a/b/", "c.png", B_OK, "/a/b/c.png"},
		{"/", "etc", B_OK, "/etc"},
		{"/a", "", B_OK, "/a"},
		{"/a", "/c", B_BAD_VALUE, nullptr},
		{"", nullptr, B_BAD_VALUE, nullptr},
		{nullptr, nullptr, B_BAD_VALUE, nullptr},
		{nullptr, "c", B_BAD_VALUE, nullptr},
	};
	for (const SetToCase& c : cases) {
		// A std::string must not be built from a null pointer, so null cases get a readable text
		// instead.
		SCOPED_TRACE(std::string(c.dir ? c.dir : "(null)") + " + " + (c.leaf ? c.leaf : "(null)"));
		BPath path;
		EXPECT_EQ(c.status, path.SetTo(c.dir, c.leaf));
		EXPECT_EQ(c.status, path.InitCheck());
		if (c.path) {
			EXPECT_STREQ(c.path, path.Path());
		} else {
			EXPECT_EQ(nullptr, path.Path());
		}
	}
}

TEST(PathTest, AppendAddsTextUnchangedAndAFailureInvalidates)
{
	BPath path("/out");
	ASSERT_EQ(B_OK, path.Append("frame_001.png"));
	EXPECT_STREQ("/out/frame_001.png", path.Path());

	path.SetTo("/out/");
	ASSERT_EQ(B_OK, path.Append("sub/frame.png"));
	EXPECT_STREQ("/out/sub/frame.png", path.Path());
	EXPECT_STREQ("frame.png", path.Leaf());

	path.SetTo("/");
	ASSERT_EQ(B_OK, path.Append("x"));
	EXPECT_STREQ("/x", path.Path());

	// Appending an empty string succeeds and adds no trailing slash.
	ASSERT_EQ(B_OK, path.Append(""));
	EXPECT_STREQ("/x", path.Path());

	EXPECT_EQ(B_BAD_VALUE, path.Append("/etc/passwd"));
	EXPECT_EQ(nullptr, path.Path());
	// The refused append has dropped "/x", so even a good leaf now has nothing to be added to.
	EXPECT_NE(B_OK, path.Append("y"));
	EXPECT_EQ(nullptr, path.Path());

	BPath relative("Drop Folder To Save");
	ASSERT_EQ(B_OK, relative.Append("a.png"));
	EXPECT_STREQ("Drop Folder To Save/a.png", relative.Path());
}

TEST(PathTest, AssignmentCopiesValidAndInvalidPaths)
{
	BPath folder("/movies");
	BPath file;
	file = folder;
	ASSERT_EQ(B_OK, file.InitCheck());
	// Changing the copy must leave folder as it was, which shows that the two do not share one
	// string.
	ASSERT_EQ(B_OK, file.Append("x.png"));
	EXPECT_STREQ("/movies", folder.Path());
	EXPECT_STREQ("/movies/x.png", file.Path());

	BPath invalid("");
	file = invalid;
	EXPECT_NE(B_OK, file.InitCheck());
	EXPECT_EQ(nullptr, file.Path());
	EXPECT_TRUE(file == invalid);

	file = "/a";
	EXPECT_TRUE(file == "/a");
	BPath copy(file);
	EXPECT_TRUE(copy == file);
}

TEST(PathTest, LeafAndParent)
{
	BPath path("/a/b/c.png");
	EXPECT_STREQ("c.png", path.Leaf());
	BPath parent;
	ASSERT_EQ(B_OK, path.GetParent(&parent));
	EXPECT_STREQ("/a/b", parent.Path());
	ASSERT_EQ(B_OK, BPath("/a").GetParent(&parent));
	EXPECT_STREQ("/", parent.Path());
	EXPECT_EQ(B_ENTRY_NOT_FOUND, BPath("/").GetParent(&parent));
	// The root has an empty leaf, while an unset path has none and gives null.
	EXPECT_STREQ("", BPath("/").Leaf());
	EXPECT_EQ(nullptr, BPath().Leaf());
}

TEST(PathTest, NormalizeResolvesAgainstTheFileSystem)
{
	TempDir dir;
	ASSERT_TRUE(dir.Valid());
	ASSERT_EQ(0, mkdir((dir / "sub").c_str(), 0755));
	ASSERT_EQ(0, symlink((dir / "sub").c_str(), (dir / "link").c_str()));

	// The folder part goes through "sub/.." to the link and from there to sub, giving sub/new.png.
	// The leaf itself need not exist.
	BPath path((dir / "sub/../link").c_str(), "new.png", true);
	ASSERT_EQ(B_OK, path.InitCheck());
	EXPECT_STREQ((dir / "sub/new.png").c_str(), path.Path());

	// The last component is not resolved: a link stays the link.
	path.SetTo((dir / "link").c_str(), nullptr, true);
	EXPECT_STREQ((dir / "link").c_str(), path.Path());

	EXPECT_NE(B_OK, path.SetTo((dir / "missing/x").c_str(), nullptr, true));
	EXPECT_EQ(nullptr, path.Path());

	path.SetTo(dir.Path().c_str());
	EXPECT_EQ(B_OK, path.Append("sub/./x", true));
	EXPECT_STREQ((dir / "sub/x").c_str(), path.Path());
}

TEST(PathTest, FromARefIsTheAbsolutePathWhileItsFolderStays)
{
	TempDir dir;
	ASSERT_TRUE(dir.Valid());
	ASSERT_EQ(0, mkdir((dir / "folder").c_str(), 0755));

	entry_ref ref;
	ASSERT_EQ(B_OK, get_ref_for_path((dir / "folder/movie.mp4").c_str(), &ref));
	BPath path(&ref);
	ASSERT_EQ(B_OK, path.InitCheck());
	EXPECT_STREQ((dir / "folder/movie.mp4").c_str(), path.Path());

	// Once the folder has moved, its recorded path names nothing; a path
	// into whatever took its place would be wrong.
	ASSERT_EQ(0, rename((dir / "folder").c_str(), (dir / "moved").c_str()));
	// With a new folder under the old name, checking only that the recorded path exists would
	// wrongly succeed.
	ASSERT_EQ(0, mkdir((dir / "folder").c_str(), 0755));
	EXPECT_EQ(B_ENTRY_NOT_FOUND, BPath(&ref).InitCheck());

	EXPECT_EQ(B_BAD_VALUE, BPath(static_cast<const entry_ref*>(nullptr)).InitCheck());
	entry_ref nameless;
	EXPECT_EQ(B_BAD_VALUE, BPath(&nameless).InitCheck());
	// The folder has moved by now, so B_BAD_VALUE instead of B_ENTRY_NOT_FOUND shows that a name
	// with a slash is refused on its own account.
	entry_ref sneaky(ref.device, ref.directory, "../escape");
	EXPECT_EQ(B_BAD_VALUE, BPath(&sneaky).InitCheck());
}

} // namespace
