/*
 * Checks the support kit's error texts, its string class and its lock. Error codes are looked up
 * through strerror, which must word the kit's own codes and pass negated errno values on to the C
 * library's text. The lock test uses further threads, because ownership and timeouts only show
 * from a thread that does not hold the lock.
 */
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Errors.h"
#include "Locker.h"
#include "String.h"
#include "Watchdog.h"

TEST(ErrorText, KitCodesHaveTheirOwnTextAndErrnoCodesTheLibrarys)
{
	struct Case {
		status_t code;
		const char* text;
	};
	const Case cases[] = {
		{B_ERROR, "General error"},
		{B_BAD_INDEX, "Index out of range"},
		{B_NAME_NOT_FOUND, "Name not found"},
		{B_MEDIA_TRUNCATED, "Movie file is cut short"},
		{B_MEDIA_NOT_A_MOVIE, "Not a movie file"},
		{B_MEDIA_FRAME_OUT_OF_RANGE, "No such frame"},
		{B_NO_TRANSLATOR, "No translator for this data"},
		{B_BAD_PORT_ID, "Target looper is gone"},
	};
	for (const Case& c : cases)
		EXPECT_STREQ(strerror(c.code), c.text) << c.code;

	// errno-based codes read as the C library words them.
	char expected[256];
	const int errnos[] = {ENOMEM, EINVAL, ENOENT, EACCES, ENOSPC, EIO};
	for (int e : errnos) {
		// This form of strerror_r returns the text and may leave the buffer untouched, so the
		// returned pointer is what gets compared.
		const char* text = strerror_r(e, expected, sizeof(expected));
		EXPECT_STREQ(strerror(-e), text) << e;
	}
	EXPECT_STREQ(strerror(B_NO_MEMORY), strerror(ENOMEM));
}

TEST(String, BuildsCompareAndFind)
{
	BString s("frame_");
	// No separator follows 42, so the digits of the next number run straight on from it.
	s << int32(-7) << "_" << uint32(42) << int64(1234567890123LL) << '.';
	s.Append("png");
	EXPECT_STREQ(s.String(), "frame_-7_421234567890123.png");
	EXPECT_EQ(s.Length(), (int32)std::strlen(s.String()));

	EXPECT_EQ(BString("Movie.MP4").ICompare("movie.mp4"), 0);
	EXPECT_LT(BString("abc").ICompare("ABD"), 0);
	EXPECT_NE(BString("abc").Compare("ABC"), 0);
	EXPECT_EQ(s.FindFirst("_"), 5);
	EXPECT_EQ(s.FindLast("_"), 8);
	EXPECT_EQ(s.FindFirst("nothing"), -1);

	BString copy = s;
	copy.Truncate(5);
	EXPECT_STREQ(copy.String(), "frame");
	EXPECT_STREQ(s.String(), "frame_-7_421234567890123.png");
	EXPECT_STREQ(BString(nullptr).String(), "");
}

TEST(Locker, RecursiveAndTimedFromAnotherThread)
{
	Watchdog dog("Locker");
	BLocker lock("test");
	ASSERT_TRUE(lock.Lock());
	ASSERT_TRUE(lock.Lock());
	EXPECT_TRUE(lock.IsLocked());
	EXPECT_EQ(lock.CountLocks(), 2);

	status_t immediate = B_OK, timed = B_OK;
	bool otherSeesLocked = true;
	std::thread other([&] {
		// IsLocked() answers for the calling thread: false here, although the main thread holds
		// the lock twice.
		otherSeesLocked = lock.IsLocked();
		immediate = lock.LockWithTimeout(0);
		timed = lock.LockWithTimeout(20000);
	});
	// The results are read only after the join, so they need no lock of their own.
	other.join();
	EXPECT_FALSE(otherSeesLocked);
	EXPECT_EQ(immediate, B_WOULD_BLOCK);
	EXPECT_EQ(timed, B_TIMED_OUT);

	// Two Lock() calls need two Unlock() calls before another thread can get in.
	lock.Unlock();
	lock.Unlock();
	EXPECT_FALSE(lock.IsLocked());
	status_t later = B_ERROR;
	std::thread again([&] {
		later = lock.LockWithTimeout(0);
		if (later == B_OK)
			lock.Unlock();
	});
	again.join();
	EXPECT_EQ(later, B_OK);
}
