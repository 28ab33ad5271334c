// The list of output names on a long movie: a two-hour film at 30 frames a
// second is 216,000 lines, and every option edit makes them all again. The
// list is the main window's: a FileNameListView in its scroll view, at the
// layout's size, in a window shown on the headless display and locked by
// the benchmark's thread, as the window's own thread holds it while it
// handles an edit. Each figure is one whole pass; the two sizes, a quarter
// and the whole, show how a pass grows with the count (linear: four times
// the lines, about four times the time).
//
//   build/release/bench/views/bench_views

#include <benchmark/benchmark.h>

#include <chrono>

#include <FileNameListView.h>
#include <HeadlessScreen.h>
#include <ScrollBar.h>
#include <ScrollView.h>
#include <Window.h>

namespace {

class Fixture {
public:
	Fixture()
	{
		static bool screen = HeadlessScreen::Use(1024, 768) == B_OK;
		(void)screen;
		// The main window's work column at its first size (content 200 x
		// 300), the list at its place under the two drop targets.
		fWindow = new BWindow(BRect(100, 100, 300, 400), "bench", B_TITLED_WINDOW, 0);
		fList = new FileNameListView(BRect(6, 71, 180, 171), "list");
		fWindow->AddChild(new BScrollView("scroll_list", fList,
			B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, 0, false, true, B_FANCY_BORDER));
		fWindow->Show();
		HeadlessScreen::WaitIdle();
		fWindow->Lock();
	}
	~Fixture()
	{
		fList->SetTotalNumber(0);
		fWindow->Quit();
		HeadlessScreen::WaitIdle();
	}

	FileNameListView* List() const { return fList; }
	BWindow* Window() const { return fWindow; }

	// Lets the window handle what the benchmark queued (the selection
	// notices) and draw, outside the timing.
	void Drain()
	{
		fWindow->Unlock();
		HeadlessScreen::WaitIdle(60000000);
		fWindow->Lock();
	}

private:
	BWindow* fWindow;
	FileNameListView* fList;
};

// A movie loads: the list goes from empty to one line per frame.
void BM_SetTotalNumber(benchmark::State& state)
{
	Fixture fixture;
	FileNameListView* list = fixture.List();
	list->SetPrefix("frame");
	list->SetSuffix(".png");
	for (auto _ : state) {
		state.PauseTiming();
		list->SetTotalNumber(0);
		fixture.Drain();
		state.ResumeTiming();
		list->SetTotalNumber(int32(state.range(0)));
		benchmark::DoNotOptimize(list->CountItems());
	}
	state.counters["lines"] = double(list->CountItems());
}

// An option edit: every line deleted and made again with the new prefix.
void BM_SetPrefix(benchmark::State& state)
{
	Fixture fixture;
	FileNameListView* list = fixture.List();
	list->SetSuffix(".png");
	list->SetTotalNumber(int32(state.range(0)));
	fixture.Drain();
	int64 edits = 0;
	for (auto _ : state) {
		list->SetPrefix(edits++ % 2 ? "frame_" : "shot_");
		benchmark::DoNotOptimize(list->CountItems());
		state.PauseTiming();
		fixture.Drain();
		state.ResumeTiming();
	}
	state.counters["lines"] = double(list->CountItems());
}

// "Every 3rd frame": each line joins the selection through Select(i, true),
// as the window does it (one notice posted per line), and then the export
// walks the selection through CurrentSelection(n).
void BM_SelectEveryThirdAndWalk(benchmark::State& state)
{
	Fixture fixture;
	FileNameListView* list = fixture.List();
	list->SetTotalNumber(int32(state.range(0)));
	fixture.Drain();
	int32 walked = 0;
	for (auto _ : state) {
		list->DeselectAll();
		for (int32 i = 0; i < list->CountItems(); i += 3)
			list->Select(i, true);
		walked = 0;
		while (list->CurrentSelection(walked) >= 0)
			walked++;
		benchmark::DoNotOptimize(walked);
		state.PauseTiming();
		fixture.Drain();
		state.ResumeTiming();
	}
	state.counters["selected"] = double(walked);
}

// The scroll bar's arrow, one line a step, from the top to the bottom of
// the list, each step drawn at once; the figure is the whole way down.
void BM_ScrollTopToBottom(benchmark::State& state)
{
	Fixture fixture;
	FileNameListView* list = fixture.List();
	list->SetTotalNumber(int32(state.range(0)));
	fixture.Drain();
	BScrollBar* bar = static_cast<BScrollView*>(list->Parent())->ScrollBar(B_VERTICAL);
	float row = list->ItemFrame(0).Height() + 1;
	float min;
	float max;
	bar->GetRange(&min, &max);
	int64 steps = 0;
	std::chrono::duration<double, std::micro> scrolling{0};
	for (auto _ : state) {
		state.PauseTiming();
		bar->SetValue(0);
		fixture.Window()->UpdateIfNeeded();
		state.ResumeTiming();
		auto start = std::chrono::steady_clock::now();
		for (float y = row; y <= max + row; y += row) {
			bar->SetValue(y);
			fixture.Window()->UpdateIfNeeded();
			steps++;
		}
		scrolling += std::chrono::steady_clock::now() - start;
	}
	// A step costs the same at the top and at the bottom of a long list.
	state.counters["steps"] = double(steps) / double(state.iterations());
	state.counters["us_per_step"] = scrolling.count() / double(steps);
}

} // namespace

BENCHMARK(BM_SetTotalNumber)->Arg(54000)->Arg(216000)->Unit(benchmark::kMillisecond)
	->UseRealTime();
BENCHMARK(BM_SetPrefix)->Arg(54000)->Arg(216000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SelectEveryThirdAndWalk)->Arg(54000)->Arg(216000)->Unit(benchmark::kMillisecond)
	->UseRealTime();
BENCHMARK(BM_ScrollTopToBottom)->Arg(54000)->Arg(216000)->Unit(benchmark::kMillisecond)
	->UseRealTime()->Iterations(1);

BENCHMARK_MAIN();
