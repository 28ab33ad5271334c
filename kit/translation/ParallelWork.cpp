#include "ParallelWork.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "OS.h"

namespace translation_internal {

namespace {

// Threads at work on pictures: the encoding threads, and their helpers.
std::atomic<int> sEncodings{0};
std::atomic<int> sHelpers{0};

int usable_cores()
{
	system_info info;
	return get_system_info(&info) == B_OK ? int(info.cpu_count) : 1;
}

// Takes up to wanted helpers from the cores no one holds.
int take_helpers(int wanted)
{
	const int cores = usable_cores();
	int held = sHelpers.load(std::memory_order_relaxed);
	for (;;) {
		// A caller that encodes outside a translator holds its own core too.
		int spare = cores - std::max(1, sEncodings.load(std::memory_order_relaxed)) - held;
		int taken = std::max(0, std::min(wanted, spare));
		if (taken == 0)
			return 0;
		if (sHelpers.compare_exchange_weak(held, held + taken, std::memory_order_relaxed))
			return taken;
	}
}

} // namespace

EncodingInProgress::EncodingInProgress()
{
	sEncodings.fetch_add(1, std::memory_order_relaxed);
}

EncodingInProgress::~EncodingInProgress()
{
	sEncodings.fetch_sub(1, std::memory_order_relaxed);
}

void run_in_parallel(int32 count, int threads, const std::function<void(int32)>& work)
{
	if (count <= 0)
		return;
	std::atomic<int32> next{0};
	auto worker = [&] {
		for (int32 i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;)
			work(i);
	};
	int wanted = int(count) - 1;
	if (threads > 0)
		wanted = std::min(wanted, threads - 1);
	int taken = take_helpers(wanted);
	std::vector<std::thread> helpers;
	try {
		helpers.reserve(size_t(taken));
		for (int t = 0; t < taken; t++)
			helpers.emplace_back(worker);
	} catch (...) {
	}
	worker();
	for (std::thread& helper : helpers)
		helper.join();
	sHelpers.fetch_sub(taken, std::memory_order_relaxed);
}

} // namespace translation_internal
