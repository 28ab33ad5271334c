#pragma once
// The main window: the drop targets, the list of output names, the format
// menu, the option fields and the preview box.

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

	void MessageReceived(BMessage* message) override;

	void InitContent();
	void CreateBitmap();
	status_t CheckBitmap(BBitmap* bitmap);
	status_t CheckVideo();
	void RefreshVideoInfo();

private:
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
};
