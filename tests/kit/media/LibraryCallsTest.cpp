// The timing of calls into the media libraries, and the watch that tells a
// program once one has not come back.

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include <LibraryCalls.h>
#include <OS.h>

namespace {

using namespace std::chrono_literals;

TEST(LibraryCalls, TheOldestCallStillRunningIsTheOneTold)
{
	EXPECT_EQ(media_calls::OldestRunningSince(), 0);
	bigtime_t before = system_time();
	std::atomic<int> step{0};
	bigtime_t outerSince = 0;
	std::thread caller([&] {
		LibraryCall outer;
		outerSince = media_calls::OldestRunningSince();
		std::this_thread::sleep_for(5ms);
		{
			// A call within a call is part of it.
			LibraryCall inner;
			EXPECT_EQ(media_calls::OldestRunningSince(), outerSince);
		}
		EXPECT_EQ(media_calls::OldestRunningSince(), outerSince);
		step = 1;
		while (step != 2)
			std::this_thread::sleep_for(1ms);
	});
	while (step != 1)
		std::this_thread::sleep_for(1ms);
	{
		// A later call on another thread is not the oldest.
		LibraryCall mine;
		EXPECT_EQ(media_calls::OldestRunningSince(), outerSince);
	}
	EXPECT_GE(outerSince, before);
	step = 2;
	caller.join();
	EXPECT_EQ(media_calls::OldestRunningSince(), 0);
}

// A call that does not come back is told once, after the looks asked for;
// calls that keep coming back never are.
TEST(LibraryCalls, TheWatchTellsACallThatDoesNotComeBack)
{
	std::atomic<int> told{0};
	{
		LibraryStallWatch watch(2, [&told] { told++; });
		auto end = std::chrono::steady_clock::now() + 3500ms;
		while (std::chrono::steady_clock::now() < end) {
			LibraryCall quick;
			std::this_thread::sleep_for(20ms);
		}
		EXPECT_EQ(told, 0);
		LibraryCall stuck;
		for (int waited = 0; told == 0 && waited < 100; waited++)
			std::this_thread::sleep_for(100ms);
		EXPECT_EQ(told, 1);
		std::this_thread::sleep_for(1500ms);
	}
	EXPECT_EQ(told, 1);
}

} // namespace
