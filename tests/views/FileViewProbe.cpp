// A window with the two drop targets of the main window, for the tests of
// real drops. It starts by printing, in screen coordinates, where each
// target's path line and box border are:
//
//	video_view line 300,181 border 203,181
//	dir_view line 300,215 border 203,215
//
// and then one line for each drop a target takes, with the path it shows:
//
//	video_view /tmp/clip.mp4

#include <cmath>
#include <cstdio>

#include <Application.h>
#include <FileView.h>
#include <Message.h>
#include <MessageCodes.h>
#include <Window.h>

namespace {

constexpr uint32 kFolderChosen = 'dirs';

class ProbeWindow : public BWindow {
public:
	ProbeWindow()
		: BWindow(BRect(200, 150, 400, 450), "FileView probe", B_TITLED_WINDOW_LOOK,
			  B_NORMAL_WINDOW_FEEL, B_QUIT_ON_WINDOW_CLOSE)
	{
		BView* base = new BView(Bounds(), "base_view", B_FOLLOW_ALL, B_WILL_DRAW);
		AddChild(base);
		fMovie = new FileView(BRect(3, 3, 197, 50), "video_view", "Movie File",
			"Drop Movie File Here", "video", new BMessage(VIDEO_SELECTED));
		base->AddChild(fMovie);
		BRect below(3, fMovie->Frame().bottom + 4, 197, fMovie->Frame().bottom + 50);
		fFolder = new FileView(below, "dir_view", "Save Here", "Drop Folder To Save",
			"application/x-vnd.Be-directory", new BMessage(kFolderChosen));
		base->AddChild(fFolder);
		Report(fMovie);
		Report(fFolder);
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == VIDEO_SELECTED || message->what == kFolderChosen) {
			FileView* view = message->what == VIDEO_SELECTED ? fMovie : fFolder;
			printf("%s %s\n", view->Name(), view->Path());
			fflush(stdout);
			return;
		}
		BWindow::MessageReceived(message);
	}

private:
	static void Report(FileView* view)
	{
		BView* line = view->FindView("file");
		BRect lineFrame = line->ConvertToScreen(line->Bounds());
		BRect bounds = view->ConvertToScreen(view->Bounds());
		printf("%s line %d,%d border %d,%d\n", view->Name(),
			int(std::floor((lineFrame.left + lineFrame.right) / 2)),
			int(std::floor((lineFrame.top + lineFrame.bottom) / 2)), int(bounds.left),
			int(std::floor((bounds.top + bounds.bottom) / 2)));
		fflush(stdout);
	}

	FileView* fMovie;
	FileView* fFolder;
};

class ProbeApplication : public BApplication {
public:
	ProbeApplication() : BApplication("application/x-vnd.cadrelle-file-view-probe") {}
	void ReadyToRun() override { (new ProbeWindow)->Show(); }
};

} // namespace

int main()
{
	ProbeApplication app;
	app.Run();
	return 0;
}
