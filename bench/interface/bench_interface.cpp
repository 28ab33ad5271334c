// What the preview and the window cost on the headless display: a picked
// frame (1920x1080) set as a view's bitmap, scaled into the 194x194 preview
// and presented; a full redraw of a window of text; and the width of a name,
// which the list asks for each row it lays out. Then a row of the list and
// the preview changed together, as a click on a row does: the window
// redraws the two, not all that lies between them.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "Bitmap.h"
#include "Font.h"
#include "HeadlessScreen.h"
#include "View.h"
#include "Window.h"

namespace {

class TextView : public BView {
public:
	explicit TextView(BRect frame) : BView(frame, "text", B_FOLLOW_ALL, B_WILL_DRAW) {}
	void Draw(BRect) override
	{
		for (int y = 14; y < 300; y += 16)
			DrawString("frame_000123.png  Movie File  Save Here", BPoint(4, y));
	}
};

struct Window {
	Window(BView* view)
	{
		static bool screen = HeadlessScreen::Use(1280, 800) == B_OK;
		(void)screen;
		window = new BWindow(BRect(100, 100, 419, 419), "bench", B_TITLED_WINDOW, 0);
		window->AddChild(view);
		window->Show();
		HeadlessScreen::WaitIdle();
	}
	~Window()
	{
		window->Lock();
		window->Quit();
		HeadlessScreen::WaitIdle();
	}
	BWindow* window;
};

void BM_PreviewOfA1080pFrame(benchmark::State& state)
{
	BBitmap frame(BRect(0, 0, 1919, 1079), B_RGB32);
	auto* bits = static_cast<uint8*>(frame.Bits());
	for (int32 i = 0; i < frame.BitsLength(); i++)
		bits[i] = uint8(i * 7);
	BView* preview = new BView(BRect(0, 0, 199, 199), "preview", B_FOLLOW_NONE, B_WILL_DRAW);
	Window w(preview);
	for (auto _ : state) {
		w.window->Lock();
		preview->SetViewBitmap(&frame, frame.Bounds(), BRect(3, 3, 196, 196),
			B_FOLLOW_TOP | B_FOLLOW_LEFT, 0);
		w.window->Unlock();
		HeadlessScreen::WaitIdle();
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PreviewOfA1080pFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RedrawAWindowOfText(benchmark::State& state)
{
	BView* text = new TextView(BRect(0, 0, 319, 319));
	Window w(text);
	for (auto _ : state) {
		w.window->Lock();
		text->Invalidate();
		w.window->Unlock();
		HeadlessScreen::WaitIdle();
	}
}
BENCHMARK(BM_RedrawAWindowOfText)->Unit(benchmark::kMillisecond)->UseRealTime();

// The window: a list of names down its left side, the preview at its
// bottom right, each a view of its own.
class NameList : public BView {
public:
	explicit NameList(BRect frame) : BView(frame, "list", B_FOLLOW_ALL, B_WILL_DRAW) {}
	void Draw(BRect update) override
	{
		for (int y = 0; y < 320; y += 16) {
			if (y + 15 < update.top || y > update.bottom)
				continue;
			DrawString("frame_000123.png", BPoint(4, y + 12));
		}
	}
};

void BM_ARowAndThePreviewTogether(benchmark::State& state)
{
	BBitmap frame(BRect(0, 0, 1919, 1079), B_RGB32);
	auto* bits = static_cast<uint8*>(frame.Bits());
	for (int32 i = 0; i < frame.BitsLength(); i++)
		bits[i] = uint8(i * 7);
	BView* panel = new BView(BRect(0, 0, 319, 319), "panel", B_FOLLOW_ALL, B_WILL_DRAW);
	auto* list = new NameList(BRect(0, 0, 199, 319));
	auto* preview = new BView(BRect(210, 210, 309, 309), "preview", B_FOLLOW_NONE, B_WILL_DRAW);
	panel->AddChild(list);
	panel->AddChild(preview);
	Window w(panel);
	w.window->Lock();
	preview->SetViewBitmap(&frame, frame.Bounds(), preview->Bounds(),
		B_FOLLOW_TOP | B_FOLLOW_LEFT, 0);
	w.window->Unlock();
	HeadlessScreen::WaitIdle();
	for (auto _ : state) {
		w.window->Lock();
		list->Invalidate(BRect(0, 16, 199, 31));
		preview->Invalidate();
		w.window->Unlock();
		HeadlessScreen::WaitIdle();
	}
}
BENCHMARK(BM_ARowAndThePreviewTogether)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_StringWidthOfAName(benchmark::State& state)
{
	for (auto _ : state)
		benchmark::DoNotOptimize(be_plain_font->StringWidth("frame_000123.png"));
}
BENCHMARK(BM_StringWidthOfAName);

} // namespace

BENCHMARK_MAIN();
