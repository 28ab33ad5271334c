/*
 * Runs threads as detached pthreads and keeps their records in one process-wide table, keyed by id
 * and guarded by a single lock. Spawning only files a record; resuming or waiting creates the
 * pthread, which finds its record by id, runs the function and stores the result under the lock. A
 * waiter sleeps until that happens, then removes the record, so a finished thread's record stays
 * in the table until somebody waits for it.
 */
#include "OS.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>
#include <time.h>

#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace {

struct ThreadRecord {
	thread_func function = nullptr;
	void* data = nullptr;
	std::string name;
	bool started = false;
	bool finished = false;
	status_t result = B_OK;
	pthread_t handle{};
};

struct Registry {
	std::mutex lock;
	std::condition_variable finished;
	std::map<thread_id, std::shared_ptr<ThreadRecord>> threads;
	thread_id next = 1;
};

Registry& registry()
{
	// Never destroyed: detached threads may still finish while the process
	// exits, and they must find the registry alive.
	static Registry* instance = new Registry;
	return *instance;
}

// Stays -1 until thread_entry sets it or, in a thread not spawned here, until find_thread(nullptr)
// first hands out an id.
thread_local thread_id tCurrent = -1;

thread_id allocate_id_locked(Registry& r)
{
	thread_id id = r.next++;
	if (r.next <= 0)
		r.next = 1;
	return id;
}

void set_native_name(pthread_t handle, const std::string& name)
{
	// Linux keeps 15 bytes of a thread's name.
	char shortName[16];
	// strncpy adds no terminator when it fills the space: a 20-byte name leaves 15 bytes here, and
	// the next line ends them.
	strncpy(shortName, name.c_str(), sizeof(shortName) - 1);
	shortName[sizeof(shortName) - 1] = '\0';
	pthread_setname_np(handle, shortName);
}

void* thread_entry(void* argument)
{
	thread_id id = thread_id(reinterpret_cast<intptr_t>(argument));
	Registry& r = registry();
	std::shared_ptr<ThreadRecord> record;
	std::string name;
	{
		// The starter holds this lock across pthread_create, so the new thread gets past here only
		// once started is set.
		std::lock_guard<std::mutex> guard(r.lock);
		record = r.threads[id];
		name = record->name;
	}
	tCurrent = id;
	// Named from inside: a detached thread's handle is not safe to use from
	// another thread once it may have ended.
	set_native_name(pthread_self(), name);
	status_t result = record->function(record->data);
	{
		std::lock_guard<std::mutex> guard(r.lock);
		record->result = result;
		// Set under the lock, so a waiter cannot miss the change between testing it and going to
		// sleep.
		record->finished = true;
	}
	r.finished.notify_all();
	return nullptr;
}

// Called with the registry lock held.
status_t start_locked(thread_id id, ThreadRecord& record)
{
	if (record.started)
		return B_BAD_THREAD_ID;
	pthread_attr_t attributes;
	pthread_attr_init(&attributes);
	pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
	int error = pthread_create(&record.handle, &attributes, thread_entry,
		reinterpret_cast<void*>(intptr_t(id)));
	pthread_attr_destroy(&attributes);
	if (error != 0)
		return error == EAGAIN ? B_NO_MORE_THREADS : -error;
	record.started = true;
	return B_OK;
}

} // namespace

thread_id spawn_thread(thread_func function, const char* name, int32 priority, void* data)
{
	if (!function)
		return B_BAD_VALUE;
	auto record = std::make_shared<ThreadRecord>();
	record->function = function;
	record->data = data;
	record->name = name ? name : "unnamed thread";
	Registry& r = registry();
	std::lock_guard<std::mutex> guard(r.lock);
	thread_id id = allocate_id_locked(r);
	r.threads[id] = std::move(record);
	return id;
}

status_t resume_thread(thread_id thread)
{
	Registry& r = registry();
	std::lock_guard<std::mutex> guard(r.lock);
	auto found = r.threads.find(thread);
	if (found == r.threads.end())
		return B_BAD_THREAD_ID;
	return start_locked(thread, *found->second);
}

status_t wait_for_thread(thread_id thread, status_t* returnValue)
{
	// Must come before the lock is taken: find_thread locks the same non-recursive mutex.
	if (thread == find_thread(nullptr))
		return B_DONT_DO_THAT;
	Registry& r = registry();
	std::unique_lock<std::mutex> guard(r.lock);
	auto found = r.threads.find(thread);
	if (found == r.threads.end())
		return B_BAD_THREAD_ID;
	// Waiting releases the lock, and another waiter may erase the entry meanwhile. This copy keeps
	// the record alive, and erasing by id below is then harmless.
	std::shared_ptr<ThreadRecord> record = found->second;
	if (!record->started) {
		status_t error = start_locked(thread, *record);
		if (error != B_OK)
			return error;
	}
	r.finished.wait(guard, [&] { return record->finished; });
	r.threads.erase(thread);
	if (returnValue)
		*returnValue = record->result;
	return B_OK;
}

thread_id find_thread(const char* name)
{
	Registry& r = registry();
	std::lock_guard<std::mutex> guard(r.lock);
	if (!name) {
		// Such an id has no record, so waiting for it from another thread or renaming it gives
		// B_BAD_THREAD_ID.
		if (tCurrent < 0)
			tCurrent = allocate_id_locked(r);
		return tCurrent;
	}
	for (const auto& [id, record] : r.threads) {
		if (record->started && !record->finished && record->name == name)
			return id;
	}
	return B_NAME_NOT_FOUND;
}

status_t rename_thread(thread_id thread, const char* newName)
{
	if (!newName)
		return B_BAD_VALUE;
	Registry& r = registry();
	std::lock_guard<std::mutex> guard(r.lock);
	auto found = r.threads.find(thread);
	if (found == r.threads.end())
		return B_BAD_THREAD_ID;
	found->second->name = newName;
	// Renaming another running thread changes only its record; one not yet started takes the new
	// name in thread_entry.
	if (thread == tCurrent)
		set_native_name(pthread_self(), newName);
	return B_OK;
}

status_t snooze(bigtime_t microseconds)
{
	if (microseconds <= 0)
		return B_OK;
	timespec request;
	request.tv_sec = time_t(microseconds / 1000000);
	request.tv_nsec = long(microseconds % 1000000) * 1000;
	// An interrupted nanosleep writes the time left back into request, so the loop sleeps only the
	// remainder.
	while (nanosleep(&request, &request) != 0) {
		if (errno != EINTR)
			return -errno;
	}
	return B_OK;
}

bigtime_t system_time()
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return bigtime_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

status_t get_system_info(system_info* info)
{
	if (!info)
		return B_BAD_VALUE;
	cpu_set_t set;
	long online = sysconf(_SC_NPROCESSORS_ONLN);
	info->cpu_count = sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set)
		: int32(online > 0 ? online : 1);
	if (info->cpu_count < 1)
		info->cpu_count = 1;
	long pages = sysconf(_SC_PHYS_PAGES);
	long size = sysconf(_SC_PAGESIZE);
	// Converts system pages to B_PAGE_SIZE units: 1000 pages of 16384 bytes count as 4000.
	info->max_pages = pages > 0 && size > 0 ? uint64(pages) * uint64(size) / B_PAGE_SIZE : 0;
	return B_OK;
}
