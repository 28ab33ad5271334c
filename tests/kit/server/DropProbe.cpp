// A window for the tests of real drops: an outer view and an inner one, each
// printing on standard output what is dropped on it (its name, the drop
// point in its own coordinates and the paths, one line a drop). The inner
// view passes what it does not handle to the outer one, as views do.
//
//	outer (20,30) (1|2) /tmp/a.mov|/tmp/b c.mkv

#include <cstdio>
#include <string>

#include <Application.h>
#include <Entry.h>
#include <Message.h>
#include <Path.h>
#include <View.h>
#include <Window.h>

namespace {

class Reporter : public BView {
public:
	Reporter(BRect frame, const char* name, bool passOn)
		: BView(frame, name, B_FOLLOW_NONE, B_WILL_DRAW), fPassOn(passOn)
	{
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

class ProbeWindow : public BWindow {
public:
	ProbeWindow()
		: BWindow(BRect(200, 150, 499, 399), "Drop probe", B_TITLED_WINDOW_LOOK,
			  B_NORMAL_WINDOW_FEEL, B_QUIT_ON_WINDOW_CLOSE)
	{
		BView* outer = new Reporter(Bounds(), "outer", false);
		outer->AddChild(new Reporter(BRect(30, 30, 129, 129), "inner", true));
		AddChild(outer);
	}
};

class ProbeApplication : public BApplication {
public:
	ProbeApplication() : BApplication("application/x-vnd.cadrelle-drop-probe") {}
	void ReadyToRun() override { (new ProbeWindow)->Show(); }
};

} // namespace

int main()
{
	ProbeApplication app;
	app.Run();
	return 0;
}
