// The list of output names holds one row per frame: about 200,000 for a
// two-hour movie. Each figure is one whole pass over such a list, made the
// way the program makes it: a BListView in a scroll view in a window on the
// headless display, the window locked by the benchmark's thread. Two sizes
// show how a pass grows with the count (linear: four times the rows, about
// four times the time).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "HeadlessScreen.h"
#include "InterfaceDefs.h"
#include "ListView.h"
#include "ScrollBar.h"
#include "ScrollView.h"
#include "String.h"
#include "StringItem.h"
#include "Window.h"

namespace {

// Counts the rows drawn, to show that drawing touches only the visible ones.
class CountedItem : public BStringItem {
public:
	explicit CountedItem(const char* text) : BStringItem(text) {}
	void DrawItem(BView* owner, BRect frame, bool complete) override
	{
		sDrawn++;
		BStringItem::DrawItem(owner, frame, complete);
	}
	static int64 sDrawn;
};
int64 CountedItem::sDrawn = 0;

class Fixture {
public:
	Fixture()
	{
		static bool screen = HeadlessScreen::Use(1024, 768) == B_OK;
		(void)screen;
		fWindow = new BWindow(BRect(100, 100, 419, 499), "bench", B_TITLED_WINDOW, 0);
		fList = new BListView(BRect(0, 0, 300, 380), "list", B_MULTIPLE_SELECTION_LIST,
			B_FOLLOW_ALL);
		fWindow->AddChild(new BScrollView("scroll", fList, B_FOLLOW_ALL, 0, false, true,
			B_FANCY_BORDER));
		fWindow->Show();
		HeadlessScreen::WaitIdle();
		fWindow->Lock();
	}
	~Fixture()
	{
		fList->MakeEmpty();
		fWindow->Quit();
		HeadlessScreen::WaitIdle();
	}

	BListView* List() const { return fList; }
	BWindow* Window() const { return fWindow; }

	static std::vector<std::unique_ptr<CountedItem>> MakeRows(int64 count)
	{
		std::vector<std::unique_ptr<CountedItem>> rows;
		rows.reserve(size_t(count));
		for (int64 i = 0; i < count; i++) {
			BString name("frame");
			name << i << ".png";
			rows.push_back(std::make_unique<CountedItem>(name.String()));
		}
		return rows;
	}

	void AddAll(const std::vector<std::unique_ptr<CountedItem>>& rows)
	{
		for (const auto& row : rows)
			fList->AddItem(row.get());
	}

private:
	BWindow* fWindow;
	BListView* fList;
};

void BM_ListAddAll(benchmark::State& state)
{
	Fixture fixture;
	auto rows = Fixture::MakeRows(state.range(0));
	for (auto _ : state) {
		fixture.AddAll(rows);
		benchmark::DoNotOptimize(fixture.List()->CountItems());
		state.PauseTiming();
		fixture.List()->MakeEmpty();
		state.ResumeTiming();
	}
}

void BM_ListRemoveFront(benchmark::State& state)
{
	Fixture fixture;
	auto rows = Fixture::MakeRows(state.range(0));
	for (auto _ : state) {
		state.PauseTiming();
		fixture.AddAll(rows);
		state.ResumeTiming();
		while (fixture.List()->RemoveItem(int32(0)) != nullptr) {
		}
	}
}

void BM_ListSelectAndWalk(benchmark::State& state)
{
	Fixture fixture;
	auto rows = Fixture::MakeRows(state.range(0));
	fixture.AddAll(rows);
	BListView* list = fixture.List();
	for (auto _ : state) {
		for (int32 i = 0; i < list->CountItems(); i++)
			list->Select(i, true);
		int32 n = 0;
		while (list->CurrentSelection(n) >= 0)
			n++;
		benchmark::DoNotOptimize(n);
		state.PauseTiming();
		list->DeselectAll();
		state.ResumeTiming();
	}
}

// One step of the scroll bar's arrow (one row) at a time, from the top to the
// bottom of a 200,000-row list, each step drawn at once; reported per step,
// with the rows drawn per step.
void BM_ListScrollTopToBottom(benchmark::State& state)
{
	Fixture fixture;
	auto rows = Fixture::MakeRows(200000);
	fixture.AddAll(rows);
	BListView* list = fixture.List();
	BScrollBar* bar = static_cast<BScrollView*>(list->Parent())->ScrollBar(B_VERTICAL);
	float row = list->ItemFrame(0).Height() + 1;
	float min;
	float max;
	bar->GetRange(&min, &max);
	float y = 0;
	int64 steps = 0;
	CountedItem::sDrawn = 0;
	for (auto _ : state) {
		y += row;
		if (y > max)
			y = 0;
		bar->SetValue(y);
		fixture.Window()->UpdateIfNeeded();
		steps++;
	}
	state.counters["rows_drawn_per_step"] = double(CountedItem::sDrawn) / double(steps);
	state.counters["rows_in_list"] = double(list->CountItems());
}

} // namespace

BENCHMARK(BM_ListAddAll)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListRemoveFront)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListSelectAndWalk)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListScrollTopToBottom)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
