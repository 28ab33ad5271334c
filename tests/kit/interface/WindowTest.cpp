// Windows and views on the headless display: geometry, resizing modes, the
// pointer, drops, keys, activation, closing and the window lock.

#include <atomic>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include <AppDefs.h>
#include <DisplayServer.h>
#include <Entry.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <Screen.h>

#include "HeadlessHarness.h"

namespace {

class WindowTest : public HeadlessTest {};

// The window comes back hidden. A test that does not quit it leaves it to TearDown(), which closes
// what is left.
BWindow* make_window(BRect frame, const char* title, uint32 flags = 0)
{
	return new BWindow(frame, title, B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, flags);
}

// Remembers what reaches it, and what it is told about its frame.
class RecordingView : public BView {
public:
	// Views can share one log, so the order of its entries is the order in which they got a
	// message. With passOn false the message ends at this view.
	RecordingView(BRect frame, const char* name, uint32 mode, std::vector<std::string>* log,
		bool passOn = true)
		: BView(frame, name, mode, B_WILL_DRAW | B_FRAME_EVENTS), fLog(log), fPassOn(passOn)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		std::string entry = std::string(Name()) + ":";
		entry_ref ref;
		// The loop ends at the first index without a ref. A message with no refs still leaves an
		// entry, the name and a colon.
		for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++)
			entry += std::string(" ") + ref.name;
		fLog->push_back(entry);
		if (message->WasDropped())
			dropPoint = message->DropPoint();
		// The base class hands an unhandled message on to the next handler, which is how a drop
		// travels from a view to its parent.
		if (fPassOn)
			BView::MessageReceived(message);
	}

	void MouseMoved(BPoint where, uint32 transit, const BMessage*) override
	{
		transits.push_back(transit);
		lastWhere = where;
	}

	void MouseDown(BPoint where) override { downs.push_back(where); }

	void KeyDown(const char* bytes, int32 numBytes) override
	{
		// Built from the count, so the bytes need no terminator.
		keys += std::string(bytes, size_t(numBytes));
		// The base class gets the key after it is recorded; the Tab key moves the focus from
		// there.
		BView::KeyDown(bytes, numBytes);
	}

	void FrameResized(float width, float height) override
	{
		resized = BPoint(width, height);
	}

	// The window's thread fills these in, so tests let WaitIdle() return before they read them.
	std::vector<uint32> transits;
	std::vector<BPoint> downs;
	BPoint lastWhere;
	BPoint dropPoint;
	// No real size is negative, so -1 means FrameResized() was not called.
	BPoint resized{-1, -1};
	std::string keys;

private:
	std::vector<std::string>* fLog;
	bool fPassOn;
};

} // namespace

TEST_F(WindowTest, FrameTitleAndContentSizeReachTheScreen)
{
	BWindow* window = make_window(BRect(100, 100, 300, 400), "Geometry");
	ShowAndWait(window);
	int32 token = HeadlessScreen::FindWindow("Geometry");
	// Found by title on the server's side, compared with the number the window itself holds.
	ASSERT_EQ(token, window->ServerToken());
	std::vector<uint32> pixels;
	int32 width = 0;
	int32 height = 0;
	ASSERT_TRUE(HeadlessScreen::ReadPixels(token, &pixels, &width, &height));
	// Both edges belong to the rectangle: 201 x 301 pixels.
	EXPECT_EQ(width, 201);
	EXPECT_EQ(height, 301);
	Locked(window, [&] {
		EXPECT_EQ(window->Frame(), BRect(100, 100, 300, 400));
		EXPECT_EQ(window->Bounds(), BRect(0, 0, 200, 300));
		EXPECT_STREQ(window->Title(), "Geometry");
		EXPECT_FALSE(window->IsHidden());
		EXPECT_TRUE(window->IsActive());
	});
	// The last pixel inside the inclusive edges. No view was added, so the window's own background
	// shows.
	EXPECT_EQ(Pixel(window, 200, 300), 0xd8d8d8u) << "panel grey";
	// The harness sets up a 1280 x 800 screen, whose last pixel is (1279, 799).
	EXPECT_EQ(BScreen().Frame(), BRect(0, 0, 1279, 799));
	EXPECT_EQ(BScreen(window).Frame(), BRect(0, 0, 1279, 799));
}

TEST_F(WindowTest, UserResizeAppliesEveryResizingMode)
{
	struct Case {
		uint32 mode;
		BRect expected;   // after the content grows by 100 x 50
	};
	const BRect start(10, 10, 50, 50);
	// An edge moves with the side it follows. For growth of 100 x 50, following the right moves
	// both edges, 10 to 110 and 50 to 150; left and right together move the right edge alone;
	// centring moves by half, 10 to 60 across and 10 to 35 down.
	const Case cases[] = {
		{B_FOLLOW_ALL, BRect(10, 10, 150, 100)},
		{B_FOLLOW_LEFT | B_FOLLOW_TOP, BRect(10, 10, 50, 50)},
		{B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, BRect(10, 10, 50, 100)},
		{B_FOLLOW_LEFT | B_FOLLOW_BOTTOM, BRect(10, 60, 50, 100)},
		{B_FOLLOW_RIGHT | B_FOLLOW_TOP, BRect(110, 10, 150, 50)},
		{B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, BRect(10, 10, 150, 50)},
		{B_FOLLOW_H_CENTER | B_FOLLOW_V_CENTER, BRect(60, 35, 100, 75)},
		{B_FOLLOW_NONE, BRect(10, 10, 50, 50)},
	};
	EXPECT_EQ(uint32(B_FOLLOW_ALL), 0x1234u);
	EXPECT_EQ(uint32(B_FOLLOW_LEFT | B_FOLLOW_TOP), 0x1212u);
	EXPECT_EQ(uint32(B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM), 0x1232u);
	EXPECT_EQ(uint32(B_FOLLOW_LEFT | B_FOLLOW_BOTTOM), 0x3232u);

	std::vector<std::string> log;
	BWindow* window = make_window(BRect(100, 100, 300, 400), "Resize");
	std::vector<BView*> views;
	// The views lie on top of each other with the same start frame; only frames are compared, so
	// that does no harm. views keeps the order of cases, and the check below pairs them by index.
	for (const Case& c : cases) {
		BView* view = new RecordingView(start, "case", c.mode, &log);
		window->AddChild(view);
		views.push_back(view);
	}
	// A view inside a stretching view follows its parent's change.
	BView* outer = new RecordingView(BRect(0, 0, 100, 100), "outer", B_FOLLOW_ALL, &log);
	// outer grows by the same 100 x 50 as the window, which pushes this view from (90, 90) to
	// (190, 140) without changing its size.
	auto* corner = new RecordingView(BRect(90, 90, 100, 100), "corner",
		B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, &log);
	outer->AddChild(corner);
	window->AddChild(outer);
	ShowAndWait(window);

	// The numbers are the new right and bottom of the bounds, not pixel counts: the content
	// becomes 301 x 351 pixels. Before it was 200 by 300, so the growth is 100 x 50.
	HeadlessScreen::UserResize(window->ServerToken(), 300, 350);
	WaitIdle();
	Locked(window, [&] {
		EXPECT_EQ(window->Bounds(), BRect(0, 0, 300, 350));
		for (size_t i = 0; i < views.size(); i++) {
			EXPECT_EQ(views[i]->Frame(), cases[i].expected)
				<< "resizing mode 0x" << std::hex << cases[i].mode;
		}
		EXPECT_EQ(outer->Frame(), BRect(0, 0, 200, 150));
		EXPECT_EQ(corner->Frame(), BRect(190, 140, 200, 150));
		// The window's corner (100, 100) plus the view's (190, 140).
		EXPECT_EQ(corner->ConvertToScreen(BPoint(0, 0)), BPoint(290, 240));
		// FrameResized() gets edge differences as well: 150 - 10 and 100 - 10.
		EXPECT_EQ(static_cast<RecordingView*>(views[0])->resized, BPoint(140, 90));
	});
	std::vector<uint32> pixels;
	int32 width = 0;
	int32 height = 0;
	ASSERT_TRUE(HeadlessScreen::ReadPixels(window->ServerToken(), &pixels, &width, &height));
	EXPECT_EQ(width, 301);
	EXPECT_EQ(height, 351);
}

TEST_F(WindowTest, ConvertToScreenThroughNestedAndScrolledViews)
{
	std::vector<std::string> log;
	BWindow* window = make_window(BRect(100, 100, 300, 400), "Convert");
	BView* a = new RecordingView(BRect(10, 20, 150, 200), "a", B_FOLLOW_NONE, &log);
	BView* b = new RecordingView(BRect(5, 7, 60, 70), "b", B_FOLLOW_NONE, &log);
	a->AddChild(b);
	window->AddChild(a);
	ShowAndWait(window);
	Locked(window, [&] {
		// Window, parent, view and point add up: 100 + 10 + 5 + 1 = 116 and 100 + 20 + 7 + 2 =
		// 129.
		EXPECT_EQ(b->ConvertToScreen(BPoint(1, 2)), BPoint(116, 129));
		EXPECT_EQ(b->ConvertFromScreen(BPoint(116, 129)), BPoint(1, 2));
		EXPECT_EQ(b->ConvertToScreen(b->Bounds()), BRect(115, 127, 170, 190));
		EXPECT_EQ(b->Bounds(), BRect(0, 0, 55, 63));
		EXPECT_EQ(b->Parent(), a);
		EXPECT_EQ(b->Window(), window);
		// Scrolling moves the origin of a's bounds and keeps their size. Its child shifts the
		// other way on the screen, from (116, 129) to (113, 125).
		a->ScrollTo(3, 4);
		EXPECT_EQ(a->Bounds(), BRect(3, 4, 143, 184));
		EXPECT_EQ(b->ConvertToScreen(BPoint(1, 2)), BPoint(113, 125));
		// The move by (-50, -40) counts at once for conversions under the lock; the server's frame
		// is checked after WaitIdle().
		window->MoveTo(BPoint(50, 60));
		EXPECT_EQ(b->ConvertToScreen(BPoint(1, 2)), BPoint(63, 85));
	});
	WaitIdle();
	EXPECT_EQ(DisplayServer::Default()->Frame(window->ServerToken()), BRect(50, 60, 250, 360));
}

TEST_F(WindowTest, DropReachesTheViewUnderThePointThenItsParent)
{
	// mkdtemp() writes the final name over the X's, so this has to be a writable array.
	char dir[] = "/tmp/cadrelle-drop-XXXXXX";
	ASSERT_NE(mkdtemp(dir), nullptr);
	std::vector<std::string> paths;
	for (const char* name : {"one.mov", "two.mkv", "three dir"}) {
		std::string path = std::string(dir) + "/" + name;
		// All three are empty regular files, "three dir" too. They have to exist because a missing
		// path is left out of the drop.
		FILE* f = fopen(path.c_str(), "w");
		ASSERT_NE(f, nullptr);
		fclose(f);
		paths.push_back(path);
	}

	std::vector<std::string> log;
	BWindow* window = make_window(BRect(100, 100, 300, 400), "Drop");
	// Does not pass the message on, so the log ends with this view.
	auto* outer = new RecordingView(BRect(10, 10, 190, 190), "outer", B_FOLLOW_NONE, &log,
		false);
	auto* inner = new RecordingView(BRect(20, 20, 80, 80), "inner", B_FOLLOW_NONE, &log);
	outer->AddChild(inner);
	window->AddChild(outer);
	ShowAndWait(window);

	BPoint inside = ScreenPoint(inner, BPoint(5, 5));
	HeadlessScreen::DropPaths(paths, inside);
	WaitIdle();
	// Ends the test before the entries are indexed if one is missing.
	ASSERT_EQ(log.size(), 2u);
	EXPECT_EQ(log[0], "inner: one.mov two.mkv three dir");
	EXPECT_EQ(log[1], "outer: one.mov two.mkv three dir");
	// The drop point arrives in screen coordinates, not in those of the view.
	EXPECT_EQ(inner->dropPoint, inside);

	// Beside the inner view, the outer one alone gets it.
	log.clear();
	// (150, 150) lies in outer but beyond inner, which ends at 80.
	HeadlessScreen::DropPaths({paths[1]}, ScreenPoint(outer, BPoint(150, 150)));
	WaitIdle();
	ASSERT_EQ(log.size(), 1u);
	EXPECT_EQ(log[0], "outer: two.mkv");

	// A path that no longer exists is left out; nothing arrives for none.
	log.clear();
	HeadlessScreen::DropPaths({std::string(dir) + "/gone/x"}, inside);
	WaitIdle();
	EXPECT_TRUE(log.empty());

	// The files go first, since rmdir() removes an empty directory only.
	for (const std::string& path : paths)
		remove(path.c_str());
	rmdir(dir);
}

TEST_F(WindowTest, MouseMovedTransitsAsThePointerEntersMovesAndLeaves)
{
	std::vector<std::string> log;
	BWindow* window = make_window(BRect(100, 100, 300, 400), "Transit");
	// On the screen this view covers 150 to 199 both ways.
	auto* view = new RecordingView(BRect(50, 50, 99, 99), "target", B_FOLLOW_NONE, &log);
	window->AddChild(view);
	ShowAndWait(window);

	struct Step {
		BPoint screen;
		std::vector<uint32> expected;   // all transits so far
	};
	// The lists grow because the view keeps its whole history. (260, 260) adds nothing, as the
	// pointer was already outside; (199, 199) is the view's last pixel and counts as inside.
	const Step steps[] = {
		{BPoint(110, 110), {}},
		{BPoint(160, 160), {B_ENTERED_VIEW}},
		{BPoint(170, 175), {B_ENTERED_VIEW, B_INSIDE_VIEW}},
		{BPoint(250, 250), {B_ENTERED_VIEW, B_INSIDE_VIEW, B_EXITED_VIEW}},
		{BPoint(260, 260), {B_ENTERED_VIEW, B_INSIDE_VIEW, B_EXITED_VIEW}},
		{BPoint(199, 199), {B_ENTERED_VIEW, B_INSIDE_VIEW, B_EXITED_VIEW, B_ENTERED_VIEW}},
		// Off the window altogether.
		{BPoint(600, 600), {B_ENTERED_VIEW, B_INSIDE_VIEW, B_EXITED_VIEW, B_ENTERED_VIEW,
			B_EXITED_VIEW}},
	};
	// Waiting after each step ties the transits to the move that caused them.
	for (const Step& step : steps) {
		HeadlessScreen::MovePointer(step.screen);
		WaitIdle();
		Locked(window, [&] { EXPECT_EQ(view->transits, step.expected) << step.screen.x; });
	}
	Locked(window, [&] {
		BPoint where;
		// Starts at 1, so the 0 below shows that GetMouse() wrote it.
		uint32 buttons = 1;
		view->GetMouse(&where, &buttons);
		// The view's corner is at 150 on the screen, so the result is (450, 450): positions
		// outside the view are reported, not clamped.
		EXPECT_EQ(where, BPoint(600 - 150, 600 - 150));
		EXPECT_EQ(buttons, 0u);
	});
}

TEST_F(WindowTest, ClicksAndKeysGoToTheirViews)
{
	std::vector<std::string> log;
	BWindow* window = make_window(BRect(100, 100, 300, 400), "Keys");
	auto* first = new RecordingView(BRect(10, 10, 90, 40), "first", B_FOLLOW_NONE, &log);
	auto* second = new RecordingView(BRect(10, 50, 90, 80), "second", B_FOLLOW_NONE, &log);
	// Tab moves the focus among navigable views. The flag is added to the present ones, so drawing
	// and frame events stay on.
	first->SetFlags(first->Flags() | B_NAVIGABLE);
	second->SetFlags(second->Flags() | B_NAVIGABLE);
	window->AddChild(first);
	window->AddChild(second);
	ShowAndWait(window);

	// (3, 4) becomes (113, 154) on the screen and has to arrive as (3, 4) again.
	HeadlessScreen::Click(ScreenPoint(second, BPoint(3, 4)));
	WaitIdle();
	Locked(window, [&] {
		ASSERT_EQ(second->downs.size(), 1u);
		EXPECT_EQ(second->downs[0], BPoint(3, 4));
		EXPECT_TRUE(first->downs.empty());
		// The click above went to second, so the focus is placed by hand before typing.
		first->MakeFocus(true);
	});
	Type("ab");
	HeadlessScreen::TypeKey("\t");
	// The focus must have moved before "c" is typed, or that letter could still go to first.
	WaitIdle();
	Type("c");
	Locked(window, [&] {
		// The Tab reaches the view that has the focus before it moves the focus on, so first
		// records it as well.
		EXPECT_EQ(first->keys, "ab\t");
		EXPECT_EQ(second->keys, "c");
		EXPECT_TRUE(second->IsFocus());
		EXPECT_EQ(window->CurrentFocus(), second);
	});
}

TEST_F(WindowTest, ActivationStackingAndFloatingWindows)
{
	BWindow* a = make_window(BRect(10, 10, 100, 100), "A");
	BWindow* b = make_window(BRect(50, 50, 150, 150), "B");
	BWindow* tip = new BWindow(BRect(0, 0, 10, 10), "tip", B_NO_BORDER_WINDOW_LOOK,
		B_FLOATING_ALL_WINDOW_FEEL, B_NOT_MOVABLE | B_AVOID_FOCUS);
	// Starts the window's loop while it is still hidden; it is shown further down.
	tip->Run();
	ShowAndWait(a);
	ShowAndWait(b);
	EXPECT_FALSE(a->IsActive());
	EXPECT_TRUE(b->IsActive());

	// A floating window never takes the focus and stays above the others.
	Locked(tip, [&] {
		tip->Show();
		tip->Activate(false);
	});
	WaitIdle();
	EXPECT_TRUE(b->IsActive());
	EXPECT_FALSE(tip->IsActive());
	a->Activate(true);
	WaitIdle();
	EXPECT_TRUE(a->IsActive());
	// The list runs from front to back. The floating window stays first although a was activated
	// after it.
	EXPECT_EQ(HeadlessScreen::Windows().front(), tip->ServerToken());
	EXPECT_EQ(HeadlessScreen::Windows()[1], a->ServerToken());

	// Giving the focus up returns it to the window that had it.
	a->Activate(false);
	WaitIdle();
	EXPECT_TRUE(b->IsActive());
	// Activate(false) on a window without the focus changes nothing.
	a->Activate(false);
	EXPECT_TRUE(b->IsActive());

	// A click on the back window brings it forward with the focus.
	HeadlessScreen::Click(BPoint(20, 20));
	// (20, 20) lies in a alone: b starts at 50 and the floating window ends at 10.
	WaitIdle();
	EXPECT_TRUE(a->IsActive());

	Locked(b, [&] { b->Hide(); });
	WaitIdle();
	Locked(b, [&] { EXPECT_TRUE(b->IsHidden()); });
	// IsHidden() above is the window's own view of its state; this asks the server.
	EXPECT_FALSE(DisplayServer::Default()->IsVisible(b->ServerToken()));
}

TEST_F(WindowTest, ClosingFromTheTitleBarDeletesTheWindowUnlessItRefuses)
{
	// Static because a local class cannot use the function's ordinary variables, atomic because a
	// window closed from its title bar is deleted on its own thread.
	static std::atomic<int> deleted{0};
	class Closing : public BWindow {
	public:
		Closing(const char* title, bool agree)
			: BWindow(BRect(10, 10, 100, 100), title, B_TITLED_WINDOW_LOOK,
				  B_NORMAL_WINDOW_FEEL, 0),
			  fAgree(agree)
		{
		}
		~Closing() override { deleted++; }
		bool QuitRequested() override { return fAgree; }

	private:
		bool fAgree;
	};
	// A static keeps its value when the test is repeated in one process.
	deleted = 0;
	auto* agrees = new Closing("agrees", true);
	auto* refuses = new Closing("refuses", false);
	// Taken before showing, while the object surely exists; the close below deletes it.
	int32 agreesToken = agrees->ServerToken();
	ShowAndWait(agrees);
	ShowAndWait(refuses);
	HeadlessScreen::CloseWindow(agreesToken);
	HeadlessScreen::CloseWindow(refuses->ServerToken());
	WaitIdle();
	EXPECT_EQ(deleted, 1);
	// 0 means that no window has this title.
	EXPECT_EQ(HeadlessScreen::FindWindow("agrees"), 0);
	EXPECT_NE(HeadlessScreen::FindWindow("refuses"), 0);
	EXPECT_TRUE(DisplayServer::Default()->IsVisible(refuses->ServerToken()));
	// Quit, unlike a close, does not ask.
	ASSERT_TRUE(refuses->Lock());
	// Called with the lock held and not followed by Unlock(), since the window is gone on return.
	// The count is read at once, without WaitIdle().
	refuses->Quit();
	EXPECT_EQ(deleted, 2);
}

TEST_F(WindowTest, LockWithTimeoutZeroFailsWhileTheWindowDispatches)
{
	// The local class reaches the test's promise and future through these static pointers.
	static std::promise<void>* entered;
	static std::shared_future<void>* release;
	class Busy : public BWindow {
	public:
		Busy() : BWindow(BRect(10, 10, 100, 100), "busy", B_TITLED_WINDOW, 0) {}
		void MessageReceived(BMessage* message) override
		{
			if (message->what == 'busy') {
				// Tells the test that the loop is inside the handler, where it holds the window's
				// lock until release is set.
				entered->set_value();
				release->wait();
				return;
			}
			BWindow::MessageReceived(message);
		}
	};
	std::promise<void> enteredPromise;
	std::promise<void> releasePromise;
	std::shared_future<void> releaseFuture = releasePromise.get_future().share();
	entered = &enteredPromise;
	release = &releaseFuture;

	Busy* window = new Busy;
	ShowAndWait(window);
	window->PostMessage('busy');
	// Without this wait the lock could be tried before the message is handled, and succeed.
	enteredPromise.get_future().wait();
	// With a timeout of 0 the call gives up at once; waiting here would never end, as the handler
	// is released further down.
	EXPECT_NE(window->LockWithTimeout(0), B_OK);
	// Has to come before WaitIdle(), which cannot see the window settle while its handler waits.
	releasePromise.set_value();
	WaitIdle();
	ASSERT_EQ(window->LockWithTimeout(0), B_OK);
	// The lock is recursive for its holder.
	EXPECT_EQ(window->LockWithTimeout(0), B_OK);
	// Each successful lock needs its own Unlock(), so there are two.
	window->Unlock();
	window->Unlock();
}

TEST_F(WindowTest, ShowHideNestAndResizeToTakesTheContentSize)
{
	BWindow* window = make_window(BRect(100, 100, 300, 400), "Nest");
	ShowAndWait(window);
	Locked(window, [&] {
		// Hides are counted: after two of them the first Show() leaves the window hidden and the
		// second brings it back.
		window->Hide();
		window->Hide();
		window->Show();
		EXPECT_TRUE(window->IsHidden());
		window->Show();
		EXPECT_FALSE(window->IsHidden());
		// Width and height are edge differences: the right edge becomes 100 + 50 and the bottom
		// 100 + 60.
		window->ResizeTo(50, 60);
		EXPECT_EQ(window->Frame(), BRect(100, 100, 150, 160));
		// A minimum above the present size applies at once, so 50 x 60 grows to 80 x 80.
		window->SetSizeLimits(80, 1000, 80, 1000);
		EXPECT_EQ(window->Frame(), BRect(100, 100, 180, 180));
	});
	WaitIdle();
	EXPECT_EQ(DisplayServer::Default()->Frame(window->ServerToken()), BRect(100, 100, 180, 180));
	// A user's resize below the limits is held at them.
	HeadlessScreen::UserResize(window->ServerToken(), 20, 20);
	WaitIdle();
	Locked(window, [&] { EXPECT_EQ(window->Bounds(), BRect(0, 0, 80, 80)); });
	EXPECT_EQ(DisplayServer::Default()->Frame(window->ServerToken()), BRect(100, 100, 180, 180));
}

TEST_F(WindowTest, ModalWindowKeepsInputAndFocusFromTheWindowsBehind)
{
	std::vector<std::string> log;
	BWindow* main = make_window(BRect(10, 10, 300, 300), "Main");
	auto* view = new RecordingView(BRect(0, 0, 290, 290), "main view", B_FOLLOW_ALL, &log);
	main->AddChild(view);
	ShowAndWait(main);
	// Lies beside the main window, not over it, so the click at (50, 50) is kept away by modality
	// and not by a covering window.
	BWindow* modal = new BWindow(BRect(400, 100, 600, 200), "Modal", B_MODAL_WINDOW_LOOK,
		B_MODAL_APP_WINDOW_FEEL, 0);
	ShowAndWait(modal);
	EXPECT_TRUE(modal->IsActive());

	// Clicks and keys meant for the window behind do not reach it.
	HeadlessScreen::Click(BPoint(50, 50));
	WaitIdle();
	Type("x");
	Locked(main, [&] {
		EXPECT_TRUE(view->downs.empty());
		EXPECT_EQ(view->keys, "");
		EXPECT_FALSE(main->IsActive());
	});
	// A request from the program itself is held back too, not just the user's click.
	main->Activate(true);
	WaitIdle();
	EXPECT_TRUE(modal->IsActive());
	EXPECT_EQ(HeadlessScreen::Windows().front(), modal->ServerToken());

	// Once it is gone, the window behind takes input again.
	QuitWindow(modal);
	WaitIdle();
	HeadlessScreen::Click(BPoint(50, 50));
	WaitIdle();
	Locked(main, [&] {
		// Exactly one: the click made while the modal window was up is dropped, not delivered
		// late.
		EXPECT_EQ(view->downs.size(), 1u);
		EXPECT_TRUE(main->IsActive());
	});
}

TEST_F(WindowTest, AvoidFrontWindowShowsBehindTheFrontOne)
{
	BWindow* front = make_window(BRect(10, 10, 300, 300), "Front");
	ShowAndWait(front);
	// Shown second, so without the flag it would be in front.
	BWindow* behind = make_window(BRect(50, 50, 200, 200), "Behind", B_AVOID_FRONT);
	ShowAndWait(behind);
	std::vector<int32> order = HeadlessScreen::Windows();
	ASSERT_EQ(order.size(), 2u);
	EXPECT_EQ(order[0], front->ServerToken());
	EXPECT_EQ(order[1], behind->ServerToken());
	// Activating it does not bring it forward either.
	behind->Activate(true);
	WaitIdle();
	// Only the stacking is checked here, not which window has the focus.
	EXPECT_EQ(HeadlessScreen::Windows()[0], front->ServerToken());
}

// The application hears when the focus comes to the program from elsewhere
// and when it leaves the program; moves of the focus among its own windows
// say nothing.
TEST_F(WindowTest, ApplicationHearsWhenTheProgramGainsAndLosesTheFocus)
{
	BWindow* a = make_window(BRect(10, 10, 100, 100), "A");
	BWindow* b = make_window(BRect(150, 10, 250, 100), "B");
	BWindow* tip = new BWindow(BRect(0, 0, 10, 10), "tip", B_NO_BORDER_WINDOW_LOOK,
		B_FLOATING_ALL_WINDOW_FEEL, B_NOT_MOVABLE | B_AVOID_FOCUS);
	tip->Run();

	using Step = std::function<void()>;
	struct Case {
		const char* what;
		Step step;
		std::vector<bool> heard;
	};
	// The steps run in order on the same windows, and each starts from the state the one before
	// left. The lists hold what is new in that step. tip is still showing when b closes, but it
	// takes no focus, so the program then has none.
	const std::vector<Case> cases = {
		{"the first window shows", [&] { a->Show(); }, {true}},
		{"a second window shows with the focus", [&] { b->Show(); }, {}},
		{"a click into the first", [&] { HeadlessScreen::Click(BPoint(20, 20)); }, {}},
		{"a floating window shows", [&] { Locked(tip, [&] { tip->Show(); }); }, {}},
		{"another program takes the focus", [] { HeadlessScreen::ActivateOtherProgram(); },
			{false}},
		{"the user comes back to the second", [&] {
			HeadlessScreen::UserActivate(b->ServerToken()); }, {true}},
		{"the second hides, the first takes over", [&] { Locked(b, [&] { b->Hide(); }); },
			{}},
		{"the second gives the focus back", [&] {
			// Show() takes the focus from a and Activate(false) returns it; both moves stay inside
			// the program, so nothing is heard.
			Locked(b, [&] { b->Show(); });
			b->Activate(false);
		}, {}},
		{"the window with the focus closes, and one is left",
			[&] { QuitWindow(a); }, {}},
		{"the last window closes", [&] { QuitWindow(b); }, {false}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		c.step();
		// Messages to the application have to arrive before they are taken, or they would count
		// for the next step.
		WaitIdle();
		EXPECT_EQ(TakeAppActivations(), c.heard);
	}
}

// The window moves itself, from another thread, while the user moves the
// pointer over it: the server hands on screen points and the window makes
// them its own on its thread, so the views get points in the frame the
// window had when it handled them (and ThreadSanitizer sees no race).
TEST_F(WindowTest, WindowMovesItselfWhileThePointerMoves)
{
	std::vector<std::string> log;
	BWindow* window = make_window(BRect(100, 100, 299, 199), "Moving");
	auto* view = new RecordingView(window->Bounds(), "view", B_FOLLOW_ALL, &log);
	window->AddChild(view);
	ShowAndWait(window);

	constexpr int kRounds = 2000;
	std::thread mover([&] {
		for (int i = 0; i < kRounds; i++) {
			if (window->Lock()) {
				// The corner stays within 100 to 119 across and 100 to 106 down. The pointer's
				// points, 150 to 179 and 140 to 150, lie inside the window at each of these
				// places.
				window->MoveTo(100 + i % 20, 100 + i % 7);
				window->Unlock();
			}
		}
	});
	for (int i = 0; i < kRounds; i++)
		HeadlessScreen::MovePointer(BPoint(150 + i % 30, 140 + i % 11));
	mover.join();
	// Sent once the window has stopped moving, so the last point has one right answer.
	HeadlessScreen::MovePointer(BPoint(160, 150));
	WaitIdle();
	Locked(window, [&] {
		// The last round is 1999: 1999 % 20 = 19 gives 119, and 1999 % 7 = 4 gives 104. The view
		// must then have seen (41, 46).
		EXPECT_EQ(window->Frame().LeftTop(), BPoint(119, 100 + (kRounds - 1) % 7));
		EXPECT_EQ(view->lastWhere, BPoint(160, 150) - window->Frame().LeftTop());
	});
}

// Every event carries the keyboard's state: a key typed while Shift is held
// says so, and so does a pointer move after it, or a window the user
// brings forward.
TEST_F(WindowTest, EventsCarryTheModifiersTheKeyboardHolds)
{
	class ModifierView : public BView {
	public:
		ModifierView(BRect frame) : BView(frame, "mods", B_FOLLOW_ALL, B_WILL_DRAW) {}
		// Takes the focus as soon as it is attached, so the typed key arrives without a click.
		void AttachedToWindow() override { MakeFocus(true); }
		void KeyDown(const char*, int32) override { key = Current(); }
		void MouseMoved(BPoint, uint32, const BMessage*) override { moved = Current(); }
		int32 Current()
		{
			int32 mods = -1;
			// The current message is the event being handled, so this works from inside the
			// handlers. mods stays -1 if the event lacks the field.
			Window()->CurrentMessage()->FindInt32("modifiers", &mods);
			return mods;
		}
		// -1 tells "no event yet" apart from 0, an event with no modifier held.
		int32 key = -1;
		int32 moved = -1;
	};
	BWindow* window = make_window(BRect(100, 100, 299, 199), "Keys");
	auto* view = new ModifierView(window->Bounds());
	window->AddChild(view);
	ShowAndWait(window);

	// Stays held for all three events below until it is set back to 0.
	HeadlessScreen::SetModifiers(B_SHIFT_KEY);
	HeadlessScreen::TypeKey("a");
	HeadlessScreen::MovePointer(BPoint(150, 150));
	HeadlessScreen::UserActivate(window->ServerToken());
	WaitIdle();
	Locked(window, [&] {
		EXPECT_EQ(view->key, int32(B_SHIFT_KEY));
		EXPECT_EQ(view->moved, int32(B_SHIFT_KEY));
	});
	// Read after the activation, which must not have cleared the held key.
	EXPECT_EQ(modifiers(), uint32(B_SHIFT_KEY));
	HeadlessScreen::SetModifiers(0);
	WaitIdle();
	EXPECT_EQ(modifiers(), 0u);
}
