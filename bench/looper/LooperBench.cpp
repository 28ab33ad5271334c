// Message throughput of one looper: how many posted messages per second it
// takes in and handles, with one sender and with several at once. A window
// that gets a burst of selection changes (one message each) relies on this.

#include <atomic>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "Looper.h"
#include "Message.h"

namespace {

class Counter : public BLooper {
public:
	Counter() : BLooper("bench") {}
	void MessageReceived(BMessage*) override { handled.fetch_add(1, std::memory_order_relaxed); }
	std::atomic<int64> handled{0};
};

// range(0): senders; range(1): 1 to post a message with a field, 0 for a
// bare code.
void PostAndHandle(benchmark::State& state)
{
	const int senders = (int)state.range(0);
	const bool withField = state.range(1) != 0;
	constexpr int kBatch = 10000;
	auto* looper = new Counter;
	looper->Run();
	int64 total = 0;
	for (auto _ : state) {
		std::vector<std::thread> threads;
		for (int s = 0; s < senders; s++) {
			threads.emplace_back([looper, withField] {
				BMessage message('tick');
				if (withField)
					message.AddInt32("index", 1);
				for (int i = 0; i < kBatch; i++) {
					if (withField)
						looper->PostMessage(&message);
					else
						looper->PostMessage('tick');
				}
			});
		}
		for (auto& t : threads)
			t.join();
		BLooper::WaitForIdle(B_INFINITE_TIMEOUT);
		total += int64(senders) * kBatch;
	}
	state.SetItemsProcessed(total);
	looper->Lock();
	looper->Quit();
}

}  // namespace

BENCHMARK(PostAndHandle)
	->ArgNames({"senders", "field"})
	->Args({1, 0})
	->Args({1, 1})
	->Args({4, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
