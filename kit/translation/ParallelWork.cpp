/*
 * Runs numbered jobs on several threads, which draw their indices from one shared atomic counter,
 * so a slow job does not hold up the others.
 */
#include "ParallelWork.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace translation_internal {

int usable_cores()
{
	cpu_set_t set;
	if (sched_getaffinity(0, sizeof(set), &set) == 0)
		return std::max(1, CPU_COUNT(&set));
	return int(std::max(1u, std::thread::hardware_concurrency()));
}

void run_in_parallel(int32 count, int threads, const std::function<void(int32)>& work)
{
	if (count <= 0)
		return;
	std::atomic<int32> next{0};
	auto worker = [&] {
		// fetch_add gives each index to one thread; relaxed order suffices because joining the
		// helpers publishes their results.
		for (int32 i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;)
			work(i);
	};
	threads = std::min(threads > 0 ? threads : usable_cores(), int(count));
	std::vector<std::thread> helpers;
	// If a thread cannot start, those already running and the caller still finish all the jobs.
	try {
		helpers.reserve(size_t(threads - 1));
		for (int t = 1; t < threads; t++)
			helpers.emplace_back(worker);
	} catch (...) {
	}
	worker();
	for (std::thread& helper : helpers)
		helper.join();
}

} // namespace translation_internal
