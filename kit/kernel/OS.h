#pragma once
// Threads and time, the kernel services the kits and the application call.

#include "SupportDefs.h"

typedef int32 thread_id;
typedef status_t (*thread_func)(void* data);

#define B_OS_NAME_LENGTH 32

enum {
	B_IDLE_PRIORITY = 0,
	B_LOWEST_ACTIVE_PRIORITY = 1,
	B_LOW_PRIORITY = 5,
	B_NORMAL_PRIORITY = 10,
	B_DISPLAY_PRIORITY = 15,
	B_URGENT_DISPLAY_PRIORITY = 20,
	B_REAL_TIME_DISPLAY_PRIORITY = 100,
	B_URGENT_PRIORITY = 110,
	B_REAL_TIME_PRIORITY = 120
};

// Creates a thread that waits, suspended, until resume_thread (or a
// wait_for_thread) starts it. Returns its id, or a negative error. The name
// is kept for debuggers; the priority is accepted and, on Linux, where an
// unprivileged process cannot raise its threads, not applied.
thread_id spawn_thread(thread_func function, const char* name, int32 priority, void* data);
status_t resume_thread(thread_id thread);
// Waits until the thread has returned and gives its result. Starts a thread
// that was never resumed. B_BAD_THREAD_ID for an unknown id or one already
// waited for; B_DONT_DO_THAT for the calling thread itself.
status_t wait_for_thread(thread_id thread, status_t* returnValue);
// The calling thread's id when name is null; otherwise the id of a live
// thread with that name, or B_NAME_NOT_FOUND.
thread_id find_thread(const char* name);
// Sets the calling thread's name as spawn_thread would.
status_t rename_thread(thread_id thread, const char* newName);

// What the machine offers this process: the cores it may run on (its
// affinity, which taskset and containers narrow) and the memory installed,
// in pages of B_PAGE_SIZE bytes.
#define B_PAGE_SIZE 4096

typedef struct {
	int32 cpu_count;
	uint64 max_pages;
} system_info;

status_t get_system_info(system_info* info);

// Sleeps at least the given number of microseconds, across signals.
status_t snooze(bigtime_t microseconds);
// A monotonic clock in microseconds, unaffected by changes of the wall clock.
bigtime_t system_time();
