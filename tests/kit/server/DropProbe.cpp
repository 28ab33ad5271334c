// It starts by printing the screen's frame (screen 0,0,1279,799).
//
// A window for the tests of real drops: an outer view and an inner one, each
// printing on standard output what is dropped on it (its name, the drop
// point in its own coordinates and the paths, one line a drop). The inner
// view passes what it does not handle to the outer one, as views do.
//
//	outer (20,30) /tmp/a.mov|/tmp/b c.mkv
//
// Beside it, a tooltip-like window ("tip": no border, floating above all,
// never focused), made hidden, that shows when the pointer enters the inner
// view. The outer view has the focus and prints the keys it gets:
//
//	outer key a
//
// In the outer view, a pop-up menu field (it never takes the focus) whose
// rows print, when chosen, whether the window is still active and how many
// times it was told it lost the activation:
//
//	chose JPEG image active 1 lost 0
//
// With --activation it also shows a second window ("Second probe", at
// (600, 150), 200 x 150) and prints what the application hears about the
// program's activation:
//
//	app active 1
//
// With --moving the probe window moves itself from another thread, a few
// hundred times, while the pointer may move over it, and then prints
//
//	moved

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include <AppDefs.h>
#include <Application.h>
#include <Entry.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <Messenger.h>
#include <Path.h>
#include <PopUpMenu.h>
#include <Screen.h>
#include <View.h>
#include <Window.h>

namespace {

class Reporter : public BView {
public:
	Reporter(BRect frame, const char* name, bool passOn)
		: BView(frame, name, B_FOLLOW_NONE, B_WILL_DRAW), fPassOn(passOn)
	{
	}

	void MouseMoved(BPoint, uint32 transit, const BMessage*) override
	{
		if (transit == B_ENTERED_VIEW)
			sTip.SendMessage('show');
	}

	// Set before the first window shows, so read without a lock.
	static BMessenger sTip;

	void AttachedToWindow() override
	{
		if (!fPassOn)
			MakeFocus(true);
	}

	void KeyDown(const char* bytes, int32 numBytes) override
	{
		printf("%s key %s\n", Name(), std::string(bytes, size_t(numBytes)).c_str());
		fflush(stdout);
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->WasDropped()) {
			BPoint where = ConvertFromScreen(message->DropPoint());
			std::string line = std::string(Name()) + " (" + std::to_string(int(where.x)) + ","
				+ std::to_string(int(where.y)) + ")";
			entry_ref ref;
			const char* separator = " ";
			for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
				BPath path(&ref);
				line += separator;
				line += path.Path() ? path.Path() : "?";
				separator = "|";
			}
			printf("%s\n", line.c_str());
			fflush(stdout);
		}
		if (fPassOn)
			BView::MessageReceived(message);
	}

private:
	bool fPassOn;
};

BMessenger Reporter::sTip;

class TipWindow : public BWindow {
public:
	TipWindow()
		: BWindow(BRect(600, 100, 699, 119), "tip", B_NO_BORDER_WINDOW_LOOK,
			  B_FLOATING_ALL_WINDOW_FEEL, B_NOT_MOVABLE | B_AVOID_FOCUS)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'show') {
			if (IsHidden())
				Show();
			return;
		}
		BWindow::MessageReceived(message);
	}
};

constexpr uint32 kChosen = 'chos';

class ProbeWindow : public BWindow {
public:
	ProbeWindow()
		: BWindow(BRect(200, 150, 499, 399), "Drop probe", B_TITLED_WINDOW_LOOK,
			  B_NORMAL_WINDOW_FEEL, B_QUIT_ON_WINDOW_CLOSE)
	{
		BView* outer = new Reporter(Bounds(), "outer", false);
		outer->AddChild(new Reporter(BRect(30, 30, 129, 129), "inner", true));
		auto* menu = new BPopUpMenu("format", true, true);
		for (const char* label : {"PNG image", "JPEG image", "TGA image"}) {
			auto* message = new BMessage(kChosen);
			message->AddString("label", label);
			menu->AddItem(new BMenuItem(label, message));
		}
		menu->ItemAt(0)->SetMarked(true);
		outer->AddChild(new BMenuField(BRect(150, 30, 289, 57), "format", nullptr, menu,
			B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW));
		AddChild(outer);
	}

	void WindowActivated(bool active) override
	{
		if (!active)
			fLost++;
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kChosen) {
			const char* label = "?";
			message->FindString("label", &label);
			printf("chose %s active %d lost %d\n", label, IsActive() ? 1 : 0, fLost);
			fflush(stdout);
			return;
		}
		BWindow::MessageReceived(message);
	}

private:
	int fLost = 0;
};

class ProbeApplication : public BApplication {
public:
	explicit ProbeApplication(const char* option)
		: BApplication("application/x-vnd.cadrelle-drop-probe"),
		  fActivation(option && strcmp(option, "--activation") == 0),
		  fMoving(option && strcmp(option, "--moving") == 0)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == B_SOME_APP_ACTIVATED && fActivation) {
			bool active = false;
			message->FindBool("active", &active);
			printf("app active %d\n", active ? 1 : 0);
			fflush(stdout);
			return;
		}
		BApplication::MessageReceived(message);
	}

	void ReadyToRun() override
	{
		BRect screen = BScreen().Frame();
		printf("screen %d,%d,%d,%d\n", int(screen.left), int(screen.top), int(screen.right),
			int(screen.bottom));
		fflush(stdout);
		// Hidden, with its thread running, as a tooltip window waits.
		BWindow* tip = new TipWindow;
		tip->Run();
		Reporter::sTip = BMessenger(nullptr, tip);
		BWindow* probe = new ProbeWindow;
		probe->Show();
		if (fMoving) {
			// Through a messenger: the window may be gone at any time.
			std::thread([target = BMessenger(probe)] {
				for (int i = 0; i < 400; i++) {
					BLooper* looper = nullptr;
					if (!target.LockTarget())
						return;
					target.Target(&looper);
					static_cast<BWindow*>(looper)->MoveTo(200 + i % 13, 150 + i % 5);
					looper->Unlock();
				}
				printf("moved\n");
				fflush(stdout);
			}).detach();
		}
		if (fActivation) {
			(new BWindow(BRect(600, 150, 799, 299), "Second probe", B_TITLED_WINDOW_LOOK,
				B_NORMAL_WINDOW_FEEL, 0))->Show();
		}
	}

private:
	bool fActivation;
	bool fMoving;
};

} // namespace

int main(int argc, char** argv)
{
	ProbeApplication app(argc > 1 ? argv[1] : nullptr);
	app.Run();
	return 0;
}
