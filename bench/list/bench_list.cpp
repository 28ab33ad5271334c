// The list of output names holds one row per frame: about 200,000 for a
// two-hour movie. Each figure here is one whole pass over such a list.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "ListItem.h"
#include "ListItemStore.h"

namespace {

class Row : public BListItem {
public:
	Row() { SetHeight(16); }
	void DrawItem(BView*, BRect, bool) override {}
};

std::vector<std::unique_ptr<Row>> MakeRows(int64 count)
{
	std::vector<std::unique_ptr<Row>> rows;
	rows.reserve(size_t(count));
	for (int64 i = 0; i < count; i++)
		rows.push_back(std::make_unique<Row>());
	return rows;
}

void AddAll(ListItemStore& store, std::vector<std::unique_ptr<Row>>& rows)
{
	for (auto& row : rows)
		store.AddItem(row.get(), store.CountItems());
}

void BM_StoreAddAll(benchmark::State& state)
{
	auto rows = MakeRows(state.range(0));
	for (auto _ : state) {
		ListItemStore store;
		AddAll(store, rows);
		benchmark::DoNotOptimize(store.CountItems());
		state.PauseTiming();
		store.MakeEmpty();
		state.ResumeTiming();
	}
}

void BM_StoreRemoveFront(benchmark::State& state)
{
	auto rows = MakeRows(state.range(0));
	for (auto _ : state) {
		state.PauseTiming();
		ListItemStore store;
		AddAll(store, rows);
		state.ResumeTiming();
		while (store.RemoveItem(0) != nullptr) {
		}
	}
}

void BM_StoreSelectAndWalk(benchmark::State& state)
{
	auto rows = MakeRows(state.range(0));
	ListItemStore store;
	AddAll(store, rows);
	for (auto _ : state) {
		for (int32 i = 0; i < store.CountItems(); i++)
			store.Select(i);
		int32 n = 0;
		while (store.NthSelected(n) >= 0)
			n++;
		benchmark::DoNotOptimize(n);
		state.PauseTiming();
		store.DeselectAll();
		state.ResumeTiming();
	}
}

} // namespace

BENCHMARK(BM_StoreAddAll)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreRemoveFront)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreSelectAndWalk)->Arg(200000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
