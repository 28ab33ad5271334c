/*
 * Exercises BFile on real files: reading and writing, open modes, error codes and the closing of
 * descriptors. Put and Contents go through standard streams, so file content is prepared and
 * judged without BFile. Most tests work in a TempDir of their own and share no state; the last one
 * may fork a child, since root is not held back by folder permissions.
 */
#include <Entry.h>
#include <File.h>
#include <Path.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "TempDir.h"

namespace {

constexpr uint32 kWriteNew = B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE;

// A file that cannot be opened gives an empty string, just like an empty file.
std::string Contents(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

void Put(const std::string& path, const std::string& text)
{
	std::ofstream(path, std::ios::binary) << text;
}

// The count includes ".", ".." and the descriptor opendir itself uses, so only differences between
// two calls mean anything.
int OpenDescriptors()
{
	int count = 0;
	if (DIR* dir = opendir("/proc/self/fd")) {
		while (readdir(dir))
			++count;
		closedir(dir);
	}
	return count;
}

TEST(FileTest, WriteSeekReadAndSync)
{
	TempDir dir;
	ASSERT_TRUE(dir.Valid());
	std::string name = dir / "frame.png";

	BFile file(name.c_str(), B_READ_WRITE | B_CREATE_FILE);
	ASSERT_EQ(B_OK, file.InitCheck());
	EXPECT_TRUE(file.IsReadable());
	EXPECT_TRUE(file.IsWritable());
	EXPECT_EQ(11, file.Write("hello world", 11));
	EXPECT_EQ(11, file.Position());
	EXPECT_EQ(6, file.Seek(6, SEEK_SET));
	char buffer[16] = {};
	// Six bytes in, "world" is all that is left, so a read of 16 returns 5. The zeroed buffer
	// supplies the terminator for the string comparison, and the next read returns 0 for the end
	// of the file.
	EXPECT_EQ(5, file.Read(buffer, sizeof(buffer)));
	EXPECT_STREQ("world", buffer);
	EXPECT_EQ(0, file.Read(buffer, sizeof(buffer)));
	EXPECT_EQ(5, file.WriteAt(0, "HELLO", 5));
	// Offset 8 of "HELLO world" is the "r". The buffer still holds the end of the earlier read
	// after these three bytes, hence memcmp.
	EXPECT_EQ(3, file.ReadAt(8, buffer, 3));
	EXPECT_EQ(0, memcmp("rld", buffer, 3));
	EXPECT_EQ(B_OK, file.Sync());
	off_t size = 0;
	EXPECT_EQ(B_OK, file.GetSize(&size));
	EXPECT_EQ(11, size);
	EXPECT_EQ(B_OK, file.Unset());
	EXPECT_EQ("HELLO world", Contents(name));
	EXPECT_EQ(B_NO_INIT, file.InitCheck());
	EXPECT_EQ(B_NO_INIT, file.Write("x", 1));
}

TEST(FileTest, OpenModes)
{
	TempDir dir;
	ASSERT_TRUE(dir.Valid());
	std::string old = dir / "old.png";
	std::string missing = dir / "missing.png";

	// Writing three bytes tells the modes apart: erasing leaves "new", writing in place turns
	// "old-file-content" into "new-file-content", and appending puts "new" behind it. An empty
	// last field means that no content is compared.
	struct Case {
		const char* what;
		std::string path;
		uint32 mode;
		status_t status;
		std::string after;  // content after writing "new"
	} cases[] = {
		{"erase", old, kWriteNew, B_OK, "new"},
		{"overwrite in place", old, B_WRITE_ONLY, B_OK, "new-file-content"},
		{"append", old, B_WRITE_ONLY | B_OPEN_AT_END, B_OK, "old-file-contentnew"},
		{"create", missing, kWriteNew, B_OK, "new"},
		{"no create", missing, B_WRITE_ONLY, B_ENTRY_NOT_FOUND, ""},
		{"exclusive", old, kWriteNew | B_FAIL_IF_EXISTS, B_FILE_EXISTS, "old-file-content"},
		{"read only erase", old, B_READ_ONLY | B_ERASE_FILE, B_BAD_VALUE, "old-file-content"},
		{"bad access", old, 3, B_BAD_VALUE, "old-file-content"},
		{"folder", dir.Path(), B_READ_ONLY, B_IS_A_DIRECTORY, ""},
		{"folder for writing", dir.Path(), kWriteNew, B_IS_A_DIRECTORY, ""},
		{"missing folder", dir / "no/such.png", kWriteNew, B_ENTRY_NOT_FOUND, ""},
		{"empty path", "", kWriteNew, B_BAD_VALUE, ""},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		// Both files are reset on each pass, so the cases do not depend on their order: "create"
		// makes the missing file, and "no create" right after it needs it absent.
		Put(old, "old-file-content");
		unlink(missing.c_str());
		BFile file(c.path.c_str(), c.mode);
		ASSERT_EQ(c.status, file.InitCheck());
		if (c.status == B_OK) {
			EXPECT_EQ(3, file.Write("new", 3));
		}
		file.Unset();
		if (c.path != dir.Path() && !c.after.empty()) {
			EXPECT_EQ(c.after, Contents(c.path));
		}
		if (c.status != B_OK && c.path == missing) {
			EXPECT_NE(0, access(missing.c_str(), F_OK));
		}
	}

	// The cast picks the path constructor for a null pointer. An unset BPath hands SetTo a null
	// path as well, and both have to end as B_BAD_VALUE.
	BFile file(static_cast<const char*>(nullptr), kWriteNew);
	EXPECT_EQ(B_BAD_VALUE, file.InitCheck());
	BPath invalid;
	EXPECT_EQ(B_BAD_VALUE, file.SetTo(invalid.Path(), kWriteNew));
}

TEST(FileTest, AccessModeIsEnforced)
{
	TempDir dir;
	ASSERT_TRUE(dir.Valid());
	Put(dir / "a", "abc");
	char buffer[4];

	BFile reader((dir / "a").c_str(), B_READ_ONLY);
	ASSERT_EQ(B_OK, reader.InitCheck());
	EXPECT_EQ(B_NOT_ALLOWED, reader.Write("x", 1));
	EXPECT_EQ(B_NOT_ALLOWED, reader.SetSize(0));

	BFile writer((dir / "a").c_str(), B_WRITE_ONLY);
	ASSERT_EQ(B_OK, writer.InitCheck());
	EXPECT_EQ(B_NOT_ALLOWED, writer.Read(buffer, sizeof(buffer)));
}

TEST(FileTest, ClosedWhenSetToAnotherFileOrDestroyed)
{
	TempDir dir;
	ASSERT_TRUE(dir.Valid());
	int before = OpenDescriptors();
	{
		BFile file;
		for (int i = 0; i < 20; i++) {
			std::string name = dir / ("frame_" + std::to_string(i) + ".png");
			ASSERT_EQ(B_OK, file.SetTo(name.c_str(), kWriteNew));
			// Each SetTo has to close the file before it, so 20 files in a row never hold more
			// than one extra descriptor.
			EXPECT_LE(OpenDescriptors(), before + 1);
		}
		// A failed open leaves no file open either.
		EXPECT_NE(B_OK, file.SetTo((dir / "no/x").c_str(), kWriteNew));
		EXPECT_EQ(before, OpenDescriptors());
		// Left open on purpose: the destructor at the end of the block has to close it for the
		// last count to match.
		ASSERT_EQ(B_OK, file.SetTo((dir / "last.png").c_str(), kWriteNew));
	}
	EXPECT_EQ(before, OpenDescriptors());
}

TEST(FileTest, FailedWritesAreReported)
{
	// The kernel's always-full device: every write fails as on a full disk.
	BFile full("/dev/full", B_WRITE_ONLY);
	if (full.InitCheck() != B_OK)
		GTEST_SKIP() << "/dev/full is not available";
	EXPECT_EQ(B_DEVICE_FULL, full.Write("x", 1));
	EXPECT_EQ(B_DEVICE_FULL, full.WriteAt(0, "x", 1));
}

TEST(FileTest, APipeWithoutReaderFailsInsteadOfBlocking)
{
	TempDir dir;
	ASSERT_TRUE(dir.Valid());
	// A plain open of a FIFO for writing waits until someone opens it for reading. Nobody does
	// here, so a BFile that waited would hang the test.
	ASSERT_EQ(0, mkfifo((dir / "fifo.png").c_str(), 0644));
	BFile file((dir / "fifo.png").c_str(), kWriteNew);
	EXPECT_NE(B_OK, file.InitCheck());
}

TEST(FileTest, SetToFailsInAFolderThatCannotBeWritten)
{
	TempDir dir;
	ASSERT_TRUE(dir.Valid());
	// The nobody user must be able to pass through this folder. Otherwise the refusal would come
	// from here and say nothing about the read-only folder below.
	ASSERT_EQ(0, chmod(dir.Path().c_str(), 0755));
	std::string folder = dir / "read-only";
	ASSERT_EQ(0, mkdir(folder.c_str(), 0555));
	std::string target = folder + "/frame.png";

	if (geteuid() != 0) {
		BFile file(target.c_str(), kWriteNew);
		EXPECT_EQ(B_PERMISSION_DENIED, file.InitCheck());
		return;
	}
	// Root may write anywhere; the check runs in a child that has given up
	// root for the "nobody" user, who owns nothing here.
	if (access("/proc/self", F_OK) != 0 || dir.Path().rfind("/tmp/", 0) != 0)
		GTEST_SKIP() << "running as root and the test folder may not be reachable by nobody";
	pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		// The group goes first, because after setuid the process no longer has the right to change
		// it. Status 2 means the switch failed and leads to a skip, while 1 means a wrong result
		// from BFile.
		if (setgid(65534) != 0 || setuid(65534) != 0)
			_exit(2);
		BFile file(target.c_str(), kWriteNew);
		// _exit runs no destructors, so the child's copy of dir leaves the folder to the parent,
		// and the child does not go on into the test runner.
		_exit(file.InitCheck() == B_PERMISSION_DENIED ? 0 : 1);
	}
	int status = 0;
	ASSERT_EQ(child, waitpid(child, &status, 0));
	ASSERT_TRUE(WIFEXITED(status));
	if (WEXITSTATUS(status) == 2)
		GTEST_SKIP() << "running as root and cannot switch to the nobody user";
	EXPECT_EQ(0, WEXITSTATUS(status));
	EXPECT_NE(0, access(target.c_str(), F_OK));
}

} // namespace
