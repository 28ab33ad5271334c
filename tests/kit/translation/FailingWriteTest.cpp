// Destinations that stop taking bytes: every translator must say so.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "BitmapStream.h"
#include "File.h"
#include "TranslationTestSupport.h"
#include "TranslatorRoster.h"

using namespace translation_test;

namespace {

// Takes the first limit bytes, then fails every write as a full disk does.
class RefusingStream : public BMallocIO {
public:
	explicit RefusingStream(size_t limit) : fLimit(limit) {}

	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override
	{
		if (size_t(position) >= fLimit)
			return B_DEVICE_FULL;
		// A write that crosses the limit is cut short, not refused. With a limit of 40, 100 bytes
		// at position 0 return 40, and only the next write, at 40, gets B_DEVICE_FULL. A
		// translator must therefore handle short counts as well as errors.
		return BMallocIO::WriteAt(position, buffer, std::min(size, fLimit - size_t(position)));
	}

private:
	size_t fLimit;
};

// A file descriptor as a stream, for real files on real (or full) devices.
class FileStream : public BPositionIO {
public:
	// A failed open is not reported here; callers ask IsOpen() before writing.
	explicit FileStream(const char* path) : fFd(open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644)) {}
	~FileStream() override
	{
		if (fFd >= 0)
			close(fFd);
	}
	bool IsOpen() const { return fFd >= 0; }

	ssize_t ReadAt(off_t, void*, size_t) override { return B_NOT_ALLOWED; }
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override
	{
		// pwrite leaves the file offset alone, so only Seek moves Position(). Errors go back as
		// negated errno values, which is how ENOSPC reaches the tests as B_DEVICE_FULL.
		ssize_t put = pwrite(fFd, buffer, size, position);
		return put < 0 ? -errno : put;
	}
	off_t Seek(off_t position, uint32 whence) override
	{
		off_t at = lseek(fFd, position, int(whence));
		return at < 0 ? -errno : at;
	}
	off_t Position() const override { return lseek(fFd, 0, SEEK_CUR); }
	// fsync fails with EINVAL on special files that cannot be synced, which is no loss of data and
	// counts as success.
	status_t Flush() override { return fsync(fFd) == 0 || errno == EINVAL ? B_OK : -errno; }

private:
	int fFd;
};

// The roster hands over an array that the caller must free with delete[]; copying it into a vector
// lets the tests loop without caring about that.
std::vector<translator_id> AllIds()
{
	translator_id* ids = nullptr;
	int32 count = 0;
	BTranslatorRoster::Default()->GetAllTranslators(&ids, &count);
	std::vector<translator_id> list(ids, ids + count);
	delete[] ids;
	return list;
}

// Lends the bitmap to a stream for one translation and takes it back whatever the status, so one
// bitmap can serve many calls. The caller's pointer is empty in the meantime.
status_t Translate(translator_id id, std::unique_ptr<BBitmap>& bitmap, BPositionIO* out,
	uint32 type = B_TRANSLATOR_ANY_TYPE)
{
	BBitmapStream stream(bitmap.release());
	status_t status = BTranslatorRoster::Default()->Translate(id, &stream, nullptr, out, type);
	BBitmap* back = nullptr;
	stream.DetachBitmap(&back);
	bitmap.reset(back);
	return status;
}

TEST(FailingWrite, EveryTranslatorReportsADestinationThatStopsTakingBytes)
{
	std::unique_ptr<BBitmap> bitmap = MakeBitmap(640, 360, Pattern::kDetailed);
	for (translator_id id : AllIds()) {
		const char* name = nullptr;
		BTranslatorRoster::Default()->GetTranslatorInfo(id, &name, nullptr, nullptr);
		SCOPED_TRACE(name);
		// An unlimited run first gives the size of the complete file, from which the limits are
		// derived. A limit of 0 refuses the first byte, size - 1 loses only the last one, and
		// exactly size must succeed.
		BMallocIO whole;
		ASSERT_EQ(Translate(id, bitmap, &whole), B_OK);
		const size_t size = whole.BufferLength();
		for (size_t limit : {size_t(0), size_t(1), size_t(40), size / 2, size - 1}) {
			SCOPED_TRACE(limit);
			RefusingStream out(limit);
			EXPECT_EQ(Translate(id, bitmap, &out), B_DEVICE_FULL);
		}
		RefusingStream enough(size);
		EXPECT_EQ(Translate(id, bitmap, &enough), B_OK);
	}
}

TEST(FailingWrite, AFullDeviceIsReported)
{
	std::unique_ptr<BBitmap> bitmap = MakeBitmap(64, 64, Pattern::kDetailed);
	for (translator_id id : AllIds()) {
		// Opening /dev/full works, but writing to it fails with ENOSPC.
		FileStream full("/dev/full");
		if (!full.IsOpen())
			GTEST_SKIP() << "no /dev/full";
		EXPECT_EQ(Translate(id, bitmap, &full), B_DEVICE_FULL) << "translator " << id;
	}
}

TEST(FailingWrite, ASmallFileSystemThatFillsUpIsReported)
{
	// Output files opened as the export run opens them, on a 64 KiB tmpfs
	// mounted in a mount namespace of a child process of our own, so that
	// nothing is left mounted whatever happens. A small picture fits and
	// must succeed; a large one cannot and must fail.
	TempDir dir;
	pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		// The new namespace can still share mount events with the parent's, so everything is made
		// private before the tmpfs goes in. Exit code 77 tells the parent that this was not
		// permitted, and it skips the test.
		if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE,
				nullptr) != 0
			|| mount("tmpfs", dir.Path().c_str(), "tmpfs", 0, "size=64k") != 0)
			_exit(77);
		// The raw pixels take 640 * 360 * 4 = 921600 bytes against a file system of 65536; the
		// small picture has only 1024.
		std::unique_ptr<BBitmap> large = MakeBitmap(640, 360, Pattern::kDetailed);
		std::unique_ptr<BBitmap> small = MakeBitmap(16, 16, Pattern::kDetailed);
		const uint32 mode = B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE;
		int failures = 0;
		for (translator_id id : AllIds()) {
			std::string path = dir.File("frame-" + std::to_string(id));
			BFile file;
			if (file.SetTo(path.c_str(), mode) != B_OK || Translate(id, small, &file) != B_OK
				|| file.Sync() != B_OK)
				failures++;
			// Opening the same path with B_ERASE_FILE drops the small picture, so the large one
			// starts on an empty file.
			if (file.SetTo(path.c_str(), mode) != B_OK
				|| Translate(id, large, &file) != B_DEVICE_FULL)
				failures += 100;
			// The file is closed before the unlink, because an open file keeps its blocks and the
			// next translator needs the space.
			file.Unset();
			unlink(path.c_str());
		}
		// The cap of 76 keeps failures apart from the 77 that means skip, and avoids the cut to
		// eight bits that an exit code undergoes. _exit also bypasses destructors, leaving the
		// folder for the parent to remove.
		_exit(failures == 0 ? 0 : std::min(failures, 76));
	}
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	ASSERT_TRUE(WIFEXITED(status));
	if (WEXITSTATUS(status) == 77)
		GTEST_SKIP() << "cannot mount a tmpfs here";
	EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(FailingWrite, WrongTypesAndSourcesThatAreNoBitmaps)
{
	for (translator_id id : AllIds()) {
		SCOPED_TRACE(id);
		std::unique_ptr<BBitmap> bitmap = MakeBitmap(8, 8, Pattern::kDetailed);
		BMallocIO out;
		EXPECT_EQ(Translate(id, bitmap, &out, four_char_code("TEXT")), B_NO_TRANSLATOR);
		EXPECT_EQ(out.BufferLength(), 0u);

		BMallocIO text;
		// 41 characters and the terminating null: more than the 32 bytes of a header, so the text
		// is refused for what it says and not for being short.
		text.Write("This is not a picture at all, only words.", 42);
		text.Seek(0, SEEK_SET);
		EXPECT_EQ(BTranslatorRoster::Default()->Translate(id, &text, nullptr, &out, 0),
			B_NO_TRANSLATOR);

		// A bitmap stream cut short after its header.
		BMallocIO cut;
		{
			BBitmapStream stream(bitmap.release());
			uint8 head[64];
			// The full stream has 32 + 8 * 8 * 4 = 288 bytes. These 64 hold a valid header and
			// just one row, hence B_ILLEGAL_DATA below where input without a bitmap header gives
			// B_NO_TRANSLATOR.
			ASSERT_EQ(stream.Read(head, sizeof(head)), ssize_t(sizeof(head)));
			cut.Write(head, sizeof(head));
			BBitmap* back = nullptr;
			stream.DetachBitmap(&back);
			bitmap.reset(back);
		}
		cut.Seek(0, SEEK_SET);
		EXPECT_EQ(BTranslatorRoster::Default()->Translate(id, &cut, nullptr, &out, 0),
			B_ILLEGAL_DATA);

		BBitmapStream empty;
		EXPECT_EQ(BTranslatorRoster::Default()->Translate(id, &empty, nullptr, &out, 0),
			B_NO_TRANSLATOR);
		EXPECT_EQ(BTranslatorRoster::Default()->Translate(id, nullptr, nullptr, &out, 0),
			B_BAD_VALUE);
		// The same out served all the refused runs above, so this shows that none of them wrote a
		// byte, not even for the cut stream with its good header.
		EXPECT_EQ(out.BufferLength(), 0u);
	}
}

} // namespace
