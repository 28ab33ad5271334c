#include "CadrelleWindow.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <Alert.h>
#include <Bitmap.h>
#include <Box.h>
#include <Button.h>
#include <Entry.h>
#include <Errors.h>
#include <Font.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <Path.h>
#include <ScrollBar.h>
#include <ScrollView.h>
#include <String.h>
#include <StringItem.h>
#include <TextControl.h>
#include <TextView.h>

#include <BitmapFormatSelector.h>
#include <FileNameListView.h>
#include <FileView.h>
#include <FrameExport.h>
#include <MovieDecomposer.h>
#include <TranslatorMenuItem.h>

#include "ExportFolder.h"
#include "MessageCodes.h"

namespace {

// The content is 200 by 300 at (100, 100): the rectangle includes both edges.
const BRect kWindowFrame(100, 100, 300, 400);
const char kWindowTitle[] = "Cadrelle";

const float kMargin = 3;
const float kListViewHeight = 100;

const char kMovieType[] = "video";
const char kFolderType[] = "application/x-vnd.Be-directory";

// Only the ten digits can be typed; the editing keys, Tab and Enter are
// keys rather than characters and keep working.
void allow_digits_only(BTextControl* control)
{
	BTextView* text = control->TextView();
	for (uint32 c = 0; c <= 255; c++) {
		if (c < '0' || c > '9')
			text->DisallowChar(c);
	}
}

} // namespace

CadrelleWindow::CadrelleWindow()
	: BWindow(kWindowFrame, kWindowTitle, B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
		  B_ASYNCHRONOUS_CONTROLS | B_QUIT_ON_WINDOW_CLOSE, B_CURRENT_WORKSPACE)
{
	fDecomposer = nullptr;
	InitContent();
}

CadrelleWindow::~CadrelleWindow()
{
	// The views go with the base's tree; the last movie's frame source is
	// the window's own.
	delete fDecomposer;
}

void CadrelleWindow::InitContent()
{
	// The work column fills the window; the option column starts just past
	// its right edge and comes into view as the user widens the window.
	BRect rect = Bounds();
	BView* baseView = new BView(rect, "base_view", B_FOLLOW_ALL, B_WILL_DRAW);
	AddChild(baseView);
	// The panel's grey, as a desktop's dialogs have it; the views inside
	// take the colour of the one they are in.
	const rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	baseView->SetViewColor(panel);

	rect = baseView->Bounds();
	rect.InsetBy(kMargin, kMargin);
	BView* mainView = new BView(rect, "main_view", B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM,
		B_WILL_DRAW);
	mainView->SetViewColor(panel);
	baseView->AddChild(mainView);

	rect = baseView->Bounds();
	rect.OffsetBy(rect.Width() + 1, 0);
	rect.InsetBy(kMargin, kMargin);
	BView* optionView = new BView(rect, "option_view", B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM,
		B_WILL_DRAW);
	optionView->SetViewColor(panel);
	baseView->AddChild(optionView);

	// Work column: each view below the one before it, 1 + kMargin apart.
	fMovieView = new FileView(mainView->Bounds(), "video_view", "Movie File",
		"Drop Movie File Here", kMovieType, new BMessage(VIDEO_SELECTED));
	mainView->AddChild(fMovieView);

	rect = mainView->Bounds();
	rect.top = fMovieView->Frame().bottom + 1 + kMargin;
	fDirView = new FileView(rect, "dir_view", "Save Here", "Drop Folder To Save", kFolderType,
		nullptr);
	mainView->AddChild(fDirView);

	rect = mainView->Bounds();
	rect.top = fDirView->Frame().bottom + 1 + kMargin;
	rect.right -= B_V_SCROLL_BAR_WIDTH;
	rect.InsetBy(kMargin, 0);
	rect.bottom = rect.top + kListViewHeight;
	fFileList = new FileNameListView(rect, "list");
	BScrollView* scrollView = new BScrollView("scroll_list", fFileList,
		B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, 0, false, true, B_FANCY_BORDER);
	mainView->AddChild(scrollView);

	rect = mainView->Bounds();
	rect.top = scrollView->Frame().bottom + 1 + kMargin;
	BButton* button = new BButton(rect, "doit", "Do It!", new BMessage(START_PROCESS),
		B_FOLLOW_LEFT | B_FOLLOW_BOTTOM, B_WILL_DRAW | B_NAVIGABLE);
	mainView->AddChild(button);
	float width = 0;
	float height = 0;
	button->GetPreferredSize(&width, &height);
	button->ResizeTo(width, height);

	// Option column: rows twice the font's height, one unit apart, then a
	// square box as wide as the column.
	font_height fontHeight;
	optionView->GetFontHeight(&fontHeight);
	const float rowHeight = 2 * (fontHeight.ascent + fontHeight.descent);
	rect = optionView->Bounds();
	rect.bottom = rect.top + rowHeight;

	fFormatSelector = new BitmapFormatSelector(rect, "selector", "Format");
	optionView->AddChild(fFormatSelector);
	rect.OffsetBy(0, rect.Height() + 1);

	fPrefixControl = new BTextControl(rect, "prefix", "Prefix", "", new BMessage(PREFIX_CHANGED),
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
	optionView->AddChild(fPrefixControl);
	rect.OffsetBy(0, rect.Height() + 1);

	fSuffixControl = new BTextControl(rect, "suffix", "Suffix", "", new BMessage(SUFFIX_CHANGED),
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
	optionView->AddChild(fSuffixControl);
	rect.OffsetBy(0, rect.Height() + 1);

	fInitialNumberControl = new BTextControl(rect, "initial_number", "Initial Number", "0",
		new BMessage(INIT_NUM_CHANGED), B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
	allow_digits_only(fInitialNumberControl);
	optionView->AddChild(fInitialNumberControl);
	rect.OffsetBy(0, rect.Height() + 1);

	fEveryControl = new BTextControl(rect, "every", "Every x frame", "1",
		new BMessage(EVERY_CHANGED), B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
	allow_digits_only(fEveryControl);
	optionView->AddChild(fEveryControl);
	rect.OffsetBy(0, rect.Height() + 1);

	rect.bottom = rect.top + rect.Width();
	fImageBox = new BBox(rect, "image", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW,
		B_FANCY_BORDER);
	optionView->AddChild(fImageBox);
}

void CadrelleWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case PREFIX_CHANGED:
			fFileList->SetPrefix(fPrefixControl->Text());
			break;
		case SUFFIX_CHANGED:
			fFileList->SetSuffix(fSuffixControl->Text());
			break;
		case INIT_NUM_CHANGED: {
			long number = atol(fInitialNumberControl->Text());
			// The field takes digits only; a longer run of them than an
			// int32 holds is not a first number either.
			if (number >= 0 && number <= INT32_MAX)
				fFileList->SetInitialNumber(int32(number));
			break;
		}
		case EVERY_CHANGED:
			SelectEvery();
			break;
		case FILE_LIST_SELECTION_CHANGED:
			Preview();
			break;
		case TOGGLE_OPTION:
			break;
		case START_PROCESS:
			CreateBitmap();
			break;
		case VIDEO_SELECTED:
			RefreshVideoInfo();
			break;
		default:
			BWindow::MessageReceived(message);
			break;
	}
}

bool CadrelleWindow::AcceptsDrop(const BMessage*)
{
	return false;
}

void CadrelleWindow::Alert(const char* text)
{
	BAlert* alert = new BAlert("", text, "OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT);
	alert->Go();
}

status_t CadrelleWindow::CheckVideo()
{
	if (fDecomposer == nullptr) {
		Alert("Please select valid movie");
		return B_ERROR;
	}
	status_t status = fDecomposer->InitCheck();
	if (status != B_OK) {
		Alert("Invalid Movie File ... maybe");
		return status;
	}
	return B_OK;
}

status_t CadrelleWindow::CheckBitmap(BBitmap* bitmap)
{
	if (bitmap == nullptr || !bitmap->IsValid())
		return B_ERROR;
	return B_OK;
}

void CadrelleWindow::RefreshVideoInfo()
{
	delete fDecomposer;
	fDecomposer = nullptr;
	fMovieNumber++;

	entry_ref ref;
	if (get_ref_for_path(fMovieView->Path(), &ref) != B_OK) {
		Alert("Couldn't get path for movie");
		return;
	}
	fDecomposer = new MovieDecomposer(ref);
	if (CheckVideo() != B_OK)
		return;
	// A count beyond what the list can number gives the lines it can.
	int64 frames = fDecomposer->CountFrames();
	fFileList->SetTotalNumber(frames > INT32_MAX ? INT32_MAX : int32(frames));
}

void CadrelleWindow::SelectEvery()
{
	fFileList->DeselectAll();
	long step = atol(fEveryControl->Text());
	if (step <= 0)
		return;
	const int64 count = fFileList->CountItems();
	for (int64 i = 0; i < count; i += step)
		fFileList->Select(int32(i), true);
}

void CadrelleWindow::Preview()
{
	if (CheckVideo() != B_OK)
		return;
	int32 index = fFileList->CurrentSelection(0);
	if (index < 0)
		return;
	// The box shows this frame of this movie already: nothing to decode.
	if (fPreviewMovie == fMovieNumber && fPreviewFrame == index)
		return;

	BBitmap* bitmap = fDecomposer->GetBitmap(index);
	if (CheckBitmap(bitmap) != B_OK) {
		Alert("Invalid Bitmap");
		delete bitmap;
		return;
	}
	// The box keeps its own copy, scaled to the whole box whatever the
	// frame's shape, drawn under its border.
	fImageBox->SetViewBitmap(bitmap, bitmap->Bounds(), fImageBox->Bounds(),
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_TILE_BITMAP);
	fImageBox->Invalidate();
	delete bitmap;
	fPreviewMovie = fMovieNumber;
	fPreviewFrame = index;
}

void CadrelleWindow::CreateBitmap()
{
	if (CheckVideo() != B_OK)
		return;

	// The folder is the text the drop target shows, taken as it is: before
	// a drop that is its prompt, a name relative to the working folder.
	BPath folder(fDirView->Path(), nullptr, false);
	if (folder.InitCheck() != B_OK)
		Alert("Folder InitCheck Failed");

	TranslatorMenuItem* item = fFormatSelector->GetCurrentMenuItem();
	if (item == nullptr)
		return;

	// Each line fails alone, told in the order of the lines; a folder that
	// takes no file at all is told once, and ends the run.
	ExportFolder saveFolder(folder.Path());
	auto told = [&](const FrameExport::Outcome& outcome) {
		status_t reason = outcome.status;
		switch (outcome.failed) {
			case FrameExport::kNoStep:
			case FrameExport::kNotKey:
				return true;
			case FrameExport::kDecode:
				Alert("Invalid Bitmap");
				return true;
			case FrameExport::kOpen:
			case FrameExport::kTranslate:
			case FrameExport::kWrite:
				break;
		}
		if (saveFolder.TakesNoFiles(outcome.status, &reason)) {
			BString text;
			text << "File Creation Failed: no file can be made in the folder "
				<< (folder.Path() ? folder.Path() : fDirView->Path()) << " ("
				<< strerror(reason) << ")";
			Alert(text.String());
			return false;
		}
		if (outcome.failed == FrameExport::kOpen) {
			Alert("File Creation Failed");
		} else {
			BString text;
			text << "Couldn't write image file " << outcome.path.c_str() << ": "
				<< strerror(reason);
			Alert(text.String());
		}
		return true;
	};
	FrameExport::Options options;
	options.emptyOnFailure = true;
	FrameExport run(fDecomposer, item->fTranslatorID, item->fTypeCode, options, told);

	// Ascending order of index; frames are decoded here one at a time and
	// encoded several at once.
	BPath path;
	for (int32 n = 0;; n++) {
		int32 index = fFileList->CurrentSelection(n);
		if (index < 0)
			break;
		BStringItem* line = static_cast<BStringItem*>(fFileList->ItemAt(index));
		path = folder;
		path.Append(line->Text(), false);
		if (!run.Add(index, path.Path() ? path.Path() : ""))
			break;
	}
	run.Finish();
}
