#pragma once
// The main window: the drop targets, the list of output names, the format
// menu, the option fields and the preview box; loading a movie, the preview
// of the first selected frame, and the export of the selected frames.

#include <Window.h>

class BBitmap;
class BBox;
class BMessage;
class BTextControl;
class BitmapFormatSelector;
class FileNameListView;
class FileView;
class MovieDecomposer;

class CadrelleWindow : public BWindow {
public:
	CadrelleWindow();
	~CadrelleWindow() override;

	void MessageReceived(BMessage* message) override;
	// Drops are taken by the two boxes alone.
	bool AcceptsDrop(const BMessage* message) override;

	void InitContent();
	void CreateBitmap();
	status_t CheckBitmap(BBitmap* bitmap);
	status_t CheckVideo();
	void RefreshVideoInfo();

private:
	void SelectEvery();
	void Preview();
	// A modal alert with the text and a single "OK".
	void Alert(const char* text);

	// Views, owned by the window's view tree; null until InitContent makes them.
	FileView* fMovieView = nullptr;
	FileView* fDirView = nullptr;
	FileNameListView* fFileList = nullptr;
	BitmapFormatSelector* fFormatSelector = nullptr;
	// The current movie's frame source, owned by the window; null without a movie.
	MovieDecomposer* fDecomposer = nullptr;
	BTextControl* fPrefixControl = nullptr;
	BTextControl* fSuffixControl = nullptr;
	BTextControl* fInitialNumberControl = nullptr;
	BTextControl* fEveryControl = nullptr;
	BBox* fImageBox = nullptr;

	// What the preview box shows: frame fPreviewFrame of the movie loaded
	// as number fPreviewMovie (the count of loads, as a decomposer's address
	// may come back for the next movie). An every-n selection queues one
	// notice per selected line, each asking for the same first frame; it is
	// decoded once.
	uint64 fMovieNumber = 0;
	uint64 fPreviewMovie = 0;
	int64 fPreviewFrame = -1;
};
