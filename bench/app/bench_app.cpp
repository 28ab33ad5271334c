// The main window's work on the headless display, as a user starts it:
//
//   bench_app [benchmark flags]        BM_LoadMovie: VIDEO_SELECTED until the
//                                      list is filled and drawn;
//                                      BM_EveryFrame: "Every x frame" 1 until
//                                      every selection notice is handled;
//                                      both on CADRELLE_BENCH_MOVIE.
//   bench_app --load MOVIE             the program's start, the movie
//                                      dropped and its list filled, for
//                                      timing the process beside ffprobe;
//   bench_app --export MOVIE DIR N     the whole export run of frames 0 to
//                                      N - 1 into DIR as PNG, for timing the
//                                      process beside cadrelle-split.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <Application.h>
#include <HeadlessScreen.h>
#include <ListView.h>
#include <Message.h>
#include <TextControl.h>

#include <CadrelleWindow.h>
#include <MessageCodes.h>

namespace {

// The application's loop on a thread of its own, the window on the screen.
class Session {
public:
	Session()
	{
		HeadlessScreen::Use(1280, 800);
		fThread = std::thread([this] {
			BApplication app("application/x-vnd.cadrelle-bench");
			fStarted = true;
			app.Run();
		});
		while (!fStarted)
			std::this_thread::yield();
		fWindow = new CadrelleWindow;
		fWindow->Show();
		HeadlessScreen::WaitIdle();
	}

	~Session()
	{
		if (be_app->Lock())
			be_app->Quit();
		fThread.join();
	}

	BView* View(const char* name)
	{
		fWindow->Lock();
		BView* view = fWindow->FindView(name);
		fWindow->Unlock();
		return view;
	}

	void Drop(const char* box, const std::string& path)
	{
		BView* view = View(box);
		fWindow->Lock();
		BPoint center = view->ConvertToScreen(BPoint(view->Bounds().Width() / 2,
			view->Bounds().Height() / 2));
		fWindow->Unlock();
		HeadlessScreen::DropPaths({path}, center);
		Idle();
	}

	void Commit(const char* field, const char* text, uint32 what)
	{
		auto* control = static_cast<BTextControl*>(View(field));
		fWindow->Lock();
		control->SetText(text);
		fWindow->Unlock();
		fWindow->PostMessage(what);
	}

	int32 Lines()
	{
		auto* list = static_cast<BListView*>(View("list"));
		fWindow->Lock();
		int32 count = list->CountItems();
		fWindow->Unlock();
		return count;
	}

	void Idle()
	{
		if (HeadlessScreen::WaitIdle(600000000) != B_OK) {
			fprintf(stderr, "bench_app: the window did not settle\n");
			exit(1);
		}
	}

	CadrelleWindow* fWindow = nullptr;

private:
	std::thread fThread;
	std::atomic<bool> fStarted{false};
};

const char* Movie()
{
	const char* movie = getenv("CADRELLE_BENCH_MOVIE");
	if (!movie) {
		fprintf(stderr, "bench_app: set CADRELLE_BENCH_MOVIE to a movie\n");
		exit(2);
	}
	return movie;
}

Session& Shared()
{
	static Session* session = new Session;
	return *session;
}

void BM_LoadMovie(benchmark::State& state)
{
	Session& session = Shared();
	session.Drop("video_view", Movie());
	for (auto _ : state) {
		session.fWindow->PostMessage(VIDEO_SELECTED);
		session.Idle();
	}
	state.counters["lines"] = session.Lines();
}
BENCHMARK(BM_LoadMovie)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_EveryFrame(benchmark::State& state)
{
	Session& session = Shared();
	session.Drop("video_view", Movie());
	for (auto _ : state) {
		state.PauseTiming();
		session.Commit("every", "0", EVERY_CHANGED);
		session.Idle();
		state.ResumeTiming();
		session.Commit("every", "1", EVERY_CHANGED);
		session.Idle();
	}
	state.counters["lines"] = session.Lines();
}
BENCHMARK(BM_EveryFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int Load(const char* movie)
{
	Session& session = Shared();
	session.Drop("video_view", movie);
	if (session.Lines() == 0) {
		fprintf(stderr, "bench_app: %s gave no lines\n", movie);
		return 1;
	}
	// The figure ends with the list filled: the window and its lines are
	// not taken down one by one first.
	_exit(0);
}

int Export(const char* movie, const char* folder, int32 count)
{
	Session session;
	session.Drop("video_view", movie);
	session.Drop("dir_view", folder);
	auto* list = static_cast<BListView*>(session.View("list"));
	session.fWindow->Lock();
	if (list->CountItems() < count) {
		session.fWindow->Unlock();
		fprintf(stderr, "bench_app: the movie has fewer than %d frames\n", int(count));
		return 1;
	}
	list->Select(0, count - 1, false);
	session.fWindow->Unlock();
	session.Idle();
	session.fWindow->PostMessage(START_PROCESS);
	session.Idle();
	return 0;
}

} // namespace

int main(int argc, char** argv)
{
	if (argc == 3 && std::string(argv[1]) == "--load")
		return Load(argv[2]);
	if (argc == 5 && std::string(argv[1]) == "--export")
		return Export(argv[2], argv[3], int32(atoi(argv[4])));
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	// The session's window and loop end with the process.
	_exit(0);
}
