/*
 * Checks that a spawned thread stays still until it is resumed or waited for and hands its result
 * to one waiter, that bad thread ids are refused, and that the clock and snooze count in
 * microseconds.
 */
#include <atomic>

#include <gtest/gtest.h>

#include "Errors.h"
#include "OS.h"
#include "Watchdog.h"

namespace {

std::atomic<int> gRuns{0};

status_t CountAndReturn(void* data)
{
	// Counted so that a test can tell a thread that has not run from one that has.
	gRuns++;
	return *static_cast<status_t*>(data);
}

}  // namespace

TEST(Threads, SpawnedThreadWaitsForResumeAndReturnsItsResult)
{
	Watchdog dog("threads");
	gRuns = 0;
	status_t value = 1234;
	// The thread reads value from this stack frame, so it has to be waited for before the test
	// returns.
	thread_id thread = spawn_thread(CountAndReturn, "worker", B_LOW_PRIORITY, &value);
	ASSERT_GE(thread, 0);
	snooze(20000);
	EXPECT_EQ(gRuns.load(), 0) << "ran before resume_thread";
	ASSERT_EQ(resume_thread(thread), B_OK);
	status_t result = 0;
	ASSERT_EQ(wait_for_thread(thread, &result), B_OK);
	EXPECT_EQ(result, 1234);
	EXPECT_EQ(gRuns.load(), 1);
	// The first wait used up the thread, so its id no longer names one.
	EXPECT_EQ(wait_for_thread(thread, &result), B_BAD_THREAD_ID);
}

TEST(Threads, WaitStartsAThreadNeverResumedAndRefusesBadIds)
{
	Watchdog dog("threads");
	gRuns = 0;
	status_t value = 7;
	thread_id thread = spawn_thread(CountAndReturn, "never resumed", B_NORMAL_PRIORITY, &value);
	status_t result = 0;
	ASSERT_EQ(wait_for_thread(thread, &result), B_OK);
	EXPECT_EQ(result, 7);
	// A thread waiting for itself would never wake.
	EXPECT_EQ(wait_for_thread(find_thread(nullptr), &result), B_DONT_DO_THAT);
	EXPECT_EQ(wait_for_thread(999999, &result), B_BAD_THREAD_ID);
	EXPECT_EQ(resume_thread(999999), B_BAD_THREAD_ID);
	EXPECT_LT(spawn_thread(nullptr, "null", B_NORMAL_PRIORITY, nullptr), 0);
}

TEST(Time, MonotonicMicrosecondsAndSnoozeSleepsAtLeastAsLong)
{
	bigtime_t before = system_time();
	ASSERT_EQ(snooze(30000), B_OK);
	bigtime_t elapsed = system_time() - before;
	EXPECT_GE(elapsed, 30000);
	EXPECT_LT(elapsed, 5000000);  // microseconds, not nanoseconds
}
