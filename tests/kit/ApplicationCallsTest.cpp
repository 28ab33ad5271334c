// The calls the application makes on the kits, written the way the
// application writes them: the same constructors with the same arguments,
// the same hooks overridden, the same constants. Nothing here needs to run;
// it has to compile and link, so that a change to one of these signatures,
// hooks or values breaks the build here before it breaks the application.
//
// The classes below stand in for the application's own (a drop view, a
// list of names, a format menu, a tooltip...); they carry only what is
// needed to make each call as the application makes it.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <Alert.h>
#include <AppDefs.h>
#include <Application.h>
#include <Bitmap.h>
#include <BitmapStream.h>
#include <Box.h>
#include <Button.h>
#include <Entry.h>
#include <File.h>
#include <Font.h>
#include <InterfaceDefs.h>
#include <ListView.h>
#include <MediaFile.h>
#include <MediaTrack.h>
#include <MenuField.h>
#include <MenuItem.h>
#include <Message.h>
#include <MimeType.h>
#include <Node.h>
#include <NodeInfo.h>
#include <OS.h>
#include <Path.h>
#include <PopUpMenu.h>
#include <Screen.h>
#include <ScrollView.h>
#include <String.h>
#include <StringItem.h>
#include <StringView.h>
#include <TextControl.h>
#include <TextView.h>
#include <TranslatorRoster.h>
#include <View.h>
#include <Window.h>

namespace {

// Message codes of the application (its own header lies above the kits).
constexpr uint32 kVideoSelected = four_char_code("vdeo");
constexpr uint32 kStartProcess = four_char_code("stpr");
constexpr uint32 kPrefixChanged = four_char_code("prch");
constexpr uint32 kSuffixChanged = four_char_code("poch");
constexpr uint32 kInitNumChanged = four_char_code("inch");
constexpr uint32 kEveryChanged = four_char_code("evch");
constexpr uint32 kSelectionChanged = four_char_code("slch");
constexpr uint32 kFormatChosen = four_char_code("sfpf");
// Both tip codes take the same path: TruncatedLine posts them to be_app, ShellApplication passes
// them to its TipWindow, and that posts them on to the TipView, which acts on them.
constexpr uint32 kTipStart = four_char_code("ttGo");
constexpr uint32 kTipStop = four_char_code("ttSp");

// ---------------------------------------------------------------------------
// Values the application writes down as numbers.

static_assert(B_OK == 0 && B_ERROR == -1);
static_assert(uint32(B_FOLLOW_ALL) == 0x1234);
// Each side of the view has its own hex digit, so modes combine with a plain or. Left puts 2 in
// the second and fourth digits, top puts 1 in the first and third: together 0x1212. Bottom puts 3
// where top has 1, hence 0x3232 below.
static_assert(uint32(B_FOLLOW_LEFT | B_FOLLOW_TOP) == 0x1212);
static_assert(uint32(B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM) == 0x1232);
static_assert(uint32(B_FOLLOW_LEFT | B_FOLLOW_BOTTOM) == 0x3232);
static_assert(uint32(B_WILL_DRAW) == 0x20000000);
static_assert(uint32(B_NAVIGABLE) == 0x02000000);
static_assert(uint32(B_FRAME_EVENTS) == 0x04000000);
static_assert(uint32(B_NAVIGABLE_JUMP) == 0x08000000);
static_assert(uint32(B_WILL_DRAW | B_NAVIGABLE) == 0x22000000);
static_assert(B_TILE_BITMAP == 3);
static_assert(B_FANCY_BORDER == 1);
static_assert(B_V_SCROLL_BAR_WIDTH == 14);
static_assert(B_MULTIPLE_SELECTION_LIST == 1);
static_assert(B_ITEMS_IN_COLUMN == 1);
static_assert(B_WIDTH_AS_USUAL == 0);
static_assert(B_INFO_ALERT == 1);
static_assert(B_TRUNCATE_END == 0);
static_assert(B_FONT_ALL == 255);
static_assert(B_TITLED_WINDOW_LOOK == 1 && B_NO_BORDER_WINDOW_LOOK == 19);
static_assert(B_NORMAL_WINDOW_FEEL == 0 && B_FLOATING_ALL_WINDOW_FEEL == 6);
static_assert(B_ASYNCHRONOUS_CONTROLS == 0x80000 && B_QUIT_ON_WINDOW_CLOSE == 0x100000);
static_assert(B_AVOID_FRONT == 0x80);
static_assert(B_CURRENT_WORKSPACE == 0);
static_assert(B_DISPLAY_PRIORITY == 15);
static_assert(B_SOME_APP_ACTIVATED == 0x42524157);
static_assert(B_MIME_TYPE_LENGTH == 240);
static_assert(B_WRITE_ONLY == 0x0001 && B_CREATE_FILE == 0x0200 && B_ERASE_FILE == 0x0400);
static_assert(B_TRANSLATOR_BITMAP == four_char_code("bits"));
static_assert(B_RGB32 == 8);
static_assert(B_MEDIA_UNKNOWN_TYPE == 0 && B_MEDIA_RAW_AUDIO == 1 && B_MEDIA_RAW_VIDEO == 2
	&& B_MEDIA_ENCODED_AUDIO == 10 && B_MEDIA_ENCODED_VIDEO == 11);
static_assert(B_VIDEO_TOP_LEFT_RIGHT == 1);
// Converting -1 shows the signedness: an unsigned type makes it a large positive number, a signed
// one keeps it negative.
static_assert(sizeof(translator_id) == 4 && translator_id(-1) > 0);
static_assert(sizeof(bigtime_t) == 8 && bigtime_t(-1) < 0);

// Declared ahead of its definition because DropView calls it.
bool is_of_type(const entry_ref* ref, const char* wanted);

// ---------------------------------------------------------------------------
// The path line: a string view that asks the application for a tooltip
// while its text is cut.

class TruncatedLine : public BStringView {
public:
	TruncatedLine(BRect frame, const char* name, const char* text, uint32 resizingMode,
		uint32 flags)
		: BStringView(frame, name, text, resizingMode, flags)
	{
	}

	~TruncatedLine() override
	{
		// A line that goes away while its tip is requested gets no further mouse events, so the
		// stop must be posted here.
		if (fTipShown)
			be_app->PostMessage(kTipStop);
	}

	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override
	{
		// An inactive window counts as outside. The test for a null window comes before the call
		// on it.
		bool inside = Bounds().Contains(where) && Window() != nullptr && Window()->IsActive();
		if (inside && !fTipShown) {
			// A tip is wanted just when the text is wider than the view, that is, when it is drawn
			// cut. The flag stays false otherwise, so the width is measured again on the next move
			// and a text changed meanwhile is noticed.
			if (StringWidth(Text()) > Bounds().Width()) {
				BMessage request(kTipStart);
				// Sent in screen coordinates, because the tip's thread compares them with a
				// pointer position converted to the screen.
				request.AddPoint("start", ConvertToScreen(where));
				request.AddRect("bounds", ConvertToScreen(Bounds()));
				request.AddString("string", Text());
				be_app->PostMessage(&request);
				// Keeps a moving pointer from posting a request on every event; the next one goes
				// out only after the pointer has left or the window has lost its active state.
				fTipShown = true;
			}
		} else if (!inside && fTipShown) {
			be_app->PostMessage(kTipStop);
			fTipShown = false;
		}
		BStringView::MouseMoved(where, transit, dragMessage);
	}

private:
	bool fTipShown = false;
};

// ---------------------------------------------------------------------------
// The drop view: a labelled box, one line high, that takes a dropped entry
// of a wanted type and shows its path.

class DropView : public BView {
public:
	DropView(BRect frame, const char* name, const char* label, const char* text,
		const char* mimeType, BMessage* message)
		: BView(frame, name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW),
		  fMessage(message),
		  fMimeType(mimeType)
	{
		BFont font;
		GetFont(&font);
		font_height height;
		font.GetHeight(&height);
		float h = height.ascent + height.descent;
		font_height viewHeight;
		GetFontHeight(&viewHeight);

		// The given height is ignored: the view sizes itself to a label row and a text row plus 6
		// pixels. With ascent and descent adding up to 12, it becomes 30 high. Callers therefore
		// place the next view by this one's Frame.
		ResizeTo(Bounds().Width(), 2 * h + 6);
		fBox = new BBox(Bounds(), "box", B_FOLLOW_ALL,
			B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP, B_FANCY_BORDER);
		fBox->SetLabel(label);
		BRect line = fBox->Bounds();
		// Leaves the top row to the label. In the example of 12, the box runs from 0 to 30, the
		// line starts at 12, and the inset makes it 15 to 27, one text row high.
		line.top += h;
		line.InsetBy(3, 3);
		fPathView = new TruncatedLine(line, "file", text, B_FOLLOW_ALL, B_WILL_DRAW | B_NAVIGABLE);
		fBox->AddChild(fPathView);
		AddChild(fBox);
	}

	void MessageReceived(BMessage* message) override
	{
		entry_ref ref;
		// The first entry of the wanted type wins and the rest of the drop is ignored; if none
		// fits, the old path stays and nothing is posted.
		for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
			if (is_of_type(&ref, fMimeType.String())) {
				BPath path(&ref);
				fPathView->SetText(path.Path());
				// The path is set before the post, since the window reads it back through Path
				// when the message arrives. Without a message, as for the folder view, the drop
				// only changes the text.
				if (fMessage != nullptr)
					Window()->PostMessage(fMessage);
				return;
			}
		}
	}

	const char* Path() const { return fPathView->Text(); }

private:
	BMessage* fMessage;
	BString fMimeType;
	BBox* fBox;
	TruncatedLine* fPathView;
};

// ---------------------------------------------------------------------------
// The test of an entry's type: the folder rule, the exact type, the
// supertype.

bool is_of_type(const entry_ref* ref, const char* wanted)
{
	if (wanted == nullptr)
		return false;
	// The true resolves a symbolic link, so the type tested is that of the entry it points to.
	BEntry entry(ref, true);
	BNode node(&entry);
	BNodeInfo info(&node);
	BString type(wanted);
	// Settled by the node itself before its type is asked for, so a folder is accepted even if
	// GetType would fail on it.
	if (type.ICompare("application/x-vnd.Be-directory") == 0 && node.IsDirectory())
		return true;
	char fileType[B_MIME_TYPE_LENGTH];
	if (info.GetType(fileType) != B_OK)
		return false;
	if (type.ICompare(fileType) == 0)
		return true;
	BMimeType mime(fileType);
	BMimeType supertype;
	if (mime.GetSupertype(&supertype) != B_OK)
		return false;
	// Lets a bare supertype match its whole family: with "video" wanted, a file of type video/mp4
	// fails the exact comparison above but passes here. The comparisons ignore case.
	return type.ICompare(supertype.Type()) == 0;
}

// ---------------------------------------------------------------------------
// The list of output names: one string item per frame, rebuilt on every
// change, telling its window about every change of the selection.

class NameList : public BListView {
public:
	NameList(BRect frame, const char* name)
		: BListView(frame, name, B_MULTIPLE_SELECTION_LIST, B_FOLLOW_ALL,
			  B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE)
	{
	}

	// BListView doesn't delete its items, so the list frees them itself.
	~NameList() override { RemoveAll(); }

	void SetPrefix(const char* prefix)
	{
		fPrefix = prefix;
		MakeList();
	}

	void SetSuffix(const char* suffix)
	{
		fSuffix = suffix;
		MakeList();
	}

	void SetInitialNumber(int32 number)
	{
		fInitialNumber = number;
		MakeList();
	}

	void SetTotalNumber(int32 total)
	{
		// A negative count becomes zero, which leaves an empty list.
		fTotal = total > 0 ? total : 0;
		MakeList();
	}

	// Row i stands for frame i, whatever number its name shows; the window relies on this when it
	// passes a selected row to GetBitmap. With prefix "frame", first number 1, suffix ".png" and a
	// total of 3, the rows are frame1.png, frame2.png and frame3.png. The old items are destroyed,
	// so pointers to them or their text don't survive a setter.
	void MakeList()
	{
		RemoveAll();
		for (int32 i = 0; i < fTotal; i++) {
			BString text;
			text.Append(fPrefix);
			text << int32(fInitialNumber + i);
			text << fSuffix;
			AddItem(new BStringItem(text.String(), 0, true));
		}
	}

	void RemoveAll()
	{
		// Taking index 0 until it gives null empties the list without counting. The cast selects
		// the overload that takes an index, as a plain 0 can also be read as a null item pointer.
		while (BListItem* item = RemoveItem(int32(0)))
			delete item;
	}

	void SelectionChanged() override
	{
		// Posted rather than handled here, so the window makes its preview in a later message and
		// not in the middle of a selection change. Outside a window there is nobody to tell.
		if (Window() != nullptr)
			Window()->PostMessage(kSelectionChanged);
		BListView::SelectionChanged();
	}

private:
	BString fPrefix;
	BString fSuffix;
	int32 fInitialNumber = 0;
	int32 fTotal = 0;
};

// ---------------------------------------------------------------------------
// The format menu: one item per translator that writes a picture format.

class FormatItem : public BMenuItem {
public:
	FormatItem(const char* label, BMessage* message, uint32 translator, uint32 type)
		: BMenuItem(label, message, 0, 0),
		  fTranslatorID(translator),
		  fTypeCode(type)
	{
	}
	~FormatItem() override = default;

	// What Translate needs to write this format; CreateBitmap reads both from the marked item.
	translator_id fTranslatorID;
	uint32 fTypeCode;
};

class FormatSelector : public BView {
public:
	FormatSelector(BRect frame, const char* name, const char* label)
		: BView(frame, name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW)
	{
		// Must come before the menu field, which is built around the finished menu.
		BuildMenu();
		fMenuField = new BMenuField(Bounds(), "MenuField", label, fMenu,
			B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
		AddChild(fMenuField);
	}
	~FormatSelector() override = default;

	void BuildMenu()
	{
		// The first true turns on radio mode, so that marking an item unmarks the others and
		// FindMarked has a single answer. The second makes the menu show the marked item's label.
		fMenu = new BPopUpMenu("FormatPopUpMenu", true, true, B_ITEMS_IN_COLUMN);
		BTranslatorRoster* roster = BTranslatorRoster::Default();
		translator_id* ids = nullptr;
		int32 count = 0;
		// A failed query is treated as no translators, which skips the loop and leaves an empty
		// menu.
		if (roster->GetAllTranslators(&ids, &count) != B_OK)
			count = 0;
		for (int32 i = 0; i < count; i++) {
			const translation_format* formats = nullptr;
			int32 formatCount = 0;
			if (roster->GetOutputFormats(ids[i], &formats, &formatCount) != B_OK)
				formatCount = 0;
			for (int32 j = 0; j < formatCount; j++) {
				// A translator is listed under its first picture format other than the bitmap
				// stream format itself, which is what Translate gets as input. The break below
				// keeps it to one item each.
				if (formats[j].group == B_TRANSLATOR_BITMAP
					&& formats[j].type != B_TRANSLATOR_BITMAP) {
					FormatItem* item = new FormatItem(formats[j].name,
						new BMessage(kFormatChosen), ids[i], formats[j].type);
					item->SetTarget(this, NULL);
					fMenu->AddItem(item);
					break;
				}
			}
		}
		// The array of ids belongs to the caller. The format lists belong to their translators and
		// aren't freed.
		delete[] ids;
		if (fMenu->ItemAt(0) != nullptr)
			fMenu->ItemAt(0)->SetMarked(true);
	}

	FormatItem* GetCurrentMenuItem()
	{
		// The cast holds because BuildMenu adds nothing but FormatItems. The result is null when
		// the menu is empty, and callers must check for that.
		return static_cast<FormatItem*>(fMenu->FindMarked());
	}

private:
	BPopUpMenu* fMenu = nullptr;
	BMenuField* fMenuField = nullptr;
};

// ---------------------------------------------------------------------------
// The frame source: the first encoded-video track of a movie, decoded one
// frame at a time into a new bitmap.

class FrameSource {
public:
	// A constructor can't return a failure, so it is kept for InitCheck. Unless that gives B_OK
	// there may be no track, and CountFrames and GetBitmap use the track without testing it.
	explicit FrameSource(entry_ref ref)
	{
		fMediaFile = new BMediaFile(&ref);
		fInitStatus = Init();
	}

	~FrameSource()
	{
		// The track is handed back while the file that gave it out still exists.
		if (fVideoTrack != nullptr)
			fMediaFile->ReleaseTrack(fVideoTrack);
		delete fMediaFile;
	}

	status_t InitCheck() { return fInitStatus; }
	int64 CountFrames() { return fVideoTrack->CountFrames(); }

	// Returns a new bitmap that the caller must delete, or null after any failure, with the bitmap
	// already freed.
	BBitmap* GetBitmap(int64 frame)
	{
		// Taken out before the format is cleared below. On the first call the format is the one
		// Init read from the track; later it is the one DecodedFormat left behind, so the size
		// carries over from call to call.
		uint32 width = fFormat.u.raw_video.display.line_width;
		uint32 height = fFormat.u.raw_video.display.line_count;
		// BRect includes its right and bottom edges: a picture 320 wide spans 0 to 319.
		BRect bounds(0, 0, float(width) - 1, float(height) - 1);
		BBitmap* bitmap = new BBitmap(bounds, B_RGB32, false, false);

		// Cleared so that fields not set below ask for nothing in particular; in the media kit a
		// zero field is a wildcard the decoder may fill in.
		memset(&fFormat, 0, sizeof(fFormat));
		media_raw_video_format& video = fFormat.u.raw_video;
		// Lines count from 0, so the last one of 240 is 239.
		video.last_active = height - 1;
		video.orientation = B_VIDEO_TOP_LEFT_RIGHT;
		video.pixel_width_aspect = 1;
		video.pixel_height_aspect = 3;
		video.display.format = bitmap->ColorSpace();
		video.display.line_width = width;
		video.display.line_count = height;
		// Taken from the bitmap, not computed from the width, because ReadFrames writes straight
		// into the bitmap's memory and rows may be padded.
		video.display.bytes_per_row = bitmap->BytesPerRow();

		status_t err = fVideoTrack->DecodedFormat(&fFormat);
		if (err != B_OK) {
			printf("error with BMediaTrack::DecodedFormat() -- %s\n", strerror(err));
			delete bitmap;
			return nullptr;
		}
		void* buffer = bitmap->Bits();
		// A copy, because SeekToFrame writes the position it reached back through the pointer.
		int64 n = frame;
		err = fVideoTrack->SeekToFrame(&n, 0);
		if (err != B_OK) {
			delete bitmap;
			return nullptr;
		}
		int64 count = 0;
		media_header header;
		err = fVideoTrack->ReadFrames(buffer, &count, &header);
		if (err != B_OK) {
			delete bitmap;
			return nullptr;
		}
		return bitmap;
	}

private:
	status_t Init()
	{
		if (fMediaFile == nullptr)
			return B_ERROR;
		status_t err = fMediaFile->InitCheck();
		if (err != B_OK) {
			printf("cannot contruct BMediaFile object -- %s\n", strerror(err));
			return err;
		}
		int32 tracks = fMediaFile->CountTracks();
		for (int32 i = 0; i < tracks; i++) {
			// Kept in the member from the start: when the format query below fails, the destructor
			// still finds the track and releases it.
			fVideoTrack = fMediaFile->TrackAt(i);
			if (fVideoTrack == nullptr)
				return B_ERROR;
			err = fVideoTrack->EncodedFormat(&fFormat);
			if (err != B_OK)
				return err;
			if (fFormat.type == B_MEDIA_ENCODED_VIDEO)
				return B_OK;
			// Not video, so it is released here. The null keeps the destructor from releasing it
			// again after the last track.
			fMediaFile->ReleaseTrack(fVideoTrack);
			fVideoTrack = nullptr;
		}
		return B_ERROR;
	}

	BMediaFile* fMediaFile = nullptr;
	BMediaTrack* fVideoTrack = nullptr;
	media_format fFormat;
	status_t fInitStatus;
};

// ---------------------------------------------------------------------------
// The main window: its layout, its messages and the export run.

class MainWindow : public BWindow {
public:
	MainWindow()
		: BWindow(BRect(100, 100, 300, 400), "Cadrelle", B_TITLED_WINDOW_LOOK,
			  B_NORMAL_WINDOW_FEEL, B_ASYNCHRONOUS_CONTROLS | B_QUIT_ON_WINDOW_CLOSE,
			  B_CURRENT_WORKSPACE)
	{
		// The layout is built before the window is first shown.
		InitContent();
	}

	// The layout: two columns of views computed from the window's bounds,
	// the drop views' own heights and the font's.
	void InitContent()
	{
		const float kMargin = 3;
		const float kListViewHeight = 100;

		BRect rect = Bounds();
		BView* base = new BView(rect, "base_view", B_FOLLOW_ALL, B_WILL_DRAW);
		AddChild(base);

		rect = base->Bounds();
		rect.InsetBy(kMargin, kMargin);
		BView* work = new BView(rect, "main_view", B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM,
			B_WILL_DRAW);
		base->AddChild(work);

		rect = base->Bounds();
		// Starts the second column one pixel past the first, as a rectangle of width 200 covers 0
		// to 200. The inset then moves it to 204.
		rect.OffsetBy(rect.Width() + 1, 0);
		rect.InsetBy(kMargin, kMargin);
		BView* options = new BView(rect, "option_view", B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM,
			B_WILL_DRAW);
		base->AddChild(options);

		fMovieView = new DropView(work->Bounds(), "video_view", "Movie File",
			"Drop Movie File Here", "video", new BMessage(kVideoSelected));
		work->AddChild(fMovieView);

		rect = work->Bounds();
		// Frame already holds the height the drop view gave itself in its constructor, not the
		// full height passed to it. The 1 steps past the inclusive bottom edge.
		rect.top = fMovieView->Frame().bottom + 1 + kMargin;
		fDirView = new DropView(rect, "dir_view", "Save Here", "Drop Folder To Save",
			"application/x-vnd.Be-directory", NULL);
		work->AddChild(fDirView);

		rect = work->Bounds();
		rect.top = fDirView->Frame().bottom + 1 + kMargin;
		// The scroll view adds its bar beside the list, so the list is made narrower by the bar's
		// 14 pixels to keep both within the column.
		rect.right -= B_V_SCROLL_BAR_WIDTH;
		rect.InsetBy(kMargin, 0);
		rect.bottom = rect.top + kListViewHeight;
		fFileList = new NameList(rect, "list");
		// Makes the list its own child, so just the scroll view is added to the column.
		BScrollView* scroll = new BScrollView("scroll_list", fFileList,
			B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, 0, false, true, B_FANCY_BORDER);
		work->AddChild(scroll);

		rect = work->Bounds();
		rect.top = scroll->Frame().bottom + 1 + kMargin;
		BButton* button = new BButton(rect, "doit", "Do It!", new BMessage(kStartProcess),
			B_FOLLOW_LEFT | B_FOLLOW_BOTTOM, B_WILL_DRAW | B_NAVIGABLE);
		work->AddChild(button);
		float width;
		float height;
		button->GetPreferredSize(&width, &height);
		button->ResizeTo(width, height);

		font_height fontHeight;
		options->GetFontHeight(&fontHeight);
		float rowHeight = 2 * (fontHeight.ascent + fontHeight.descent);
		rect = options->Bounds();
		// The rectangle is used again for each row. With a row height of 24 the rows start at 0,
		// 25, 50 and so on, because of the 1 added at each step.
		rect.bottom = rect.top + rowHeight;

		fFormatSelector = new FormatSelector(rect, "selector", "Format");
		options->AddChild(fFormatSelector);
		rect.OffsetBy(0, rect.Height() + 1);

		fPrefixControl = new BTextControl(rect, "prefix", "Prefix", "",
			new BMessage(kPrefixChanged), B_FOLLOW_LEFT | B_FOLLOW_TOP,
			B_WILL_DRAW | B_NAVIGABLE);
		options->AddChild(fPrefixControl);
		rect.OffsetBy(0, rect.Height() + 1);

		fSuffixControl = new BTextControl(rect, "suffix", "Suffix", "",
			new BMessage(kSuffixChanged), B_FOLLOW_LEFT | B_FOLLOW_TOP,
			B_WILL_DRAW | B_NAVIGABLE);
		options->AddChild(fSuffixControl);
		rect.OffsetBy(0, rect.Height() + 1);

		fInitialNumberControl = new BTextControl(rect, "initial_number", "Initial Number", "0",
			new BMessage(kInitNumChanged), B_FOLLOW_LEFT | B_FOLLOW_TOP,
			B_WILL_DRAW | B_NAVIGABLE);
		// Stops a minus sign from being typed. An empty field is still possible and atol reads it
		// as 0, so the handlers check the number as well.
		AllowDigitsOnly(fInitialNumberControl);
		options->AddChild(fInitialNumberControl);
		rect.OffsetBy(0, rect.Height() + 1);

		fEveryControl = new BTextControl(rect, "every", "Every x frame", "1",
			new BMessage(kEveryChanged), B_FOLLOW_LEFT | B_FOLLOW_TOP,
			B_WILL_DRAW | B_NAVIGABLE);
		AllowDigitsOnly(fEveryControl);
		options->AddChild(fEveryControl);
		rect.OffsetBy(0, rect.Height() + 1);

		// Makes the picture box as high as it is wide.
		rect.bottom = rect.top + rect.Width();
		fImageBox = new BBox(rect, "image", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW,
			B_FANCY_BORDER);
		options->AddChild(fImageBox);
	}

	// The messages of the views and controls, the checks and the alerts.
	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
			case kPrefixChanged:
				// Rebuilds the rows, so the selection made in the old ones is gone afterwards; the
				// suffix and the first number do the same.
				fFileList->SetPrefix(fPrefixControl->Text());
				break;
			case kSuffixChanged:
				fFileList->SetSuffix(fSuffixControl->Text());
				break;
			case kInitNumChanged:
			{
				long n = atol(fInitialNumberControl->Text());
				// Zero is a valid first number, unlike the step below, so an emptied field starts
				// the names at 0.
				if (n >= 0)
					fFileList->SetInitialNumber(int32(n));
				break;
			}
			case kEveryChanged:
			{
				fFileList->DeselectAll();
				int32 n = int32(atol(fEveryControl->Text()));
				// A step of 0 would keep the loop below on row 0 for ever. The old selection is
				// already cleared by then, so an empty field selects nothing.
				if (n <= 0)
					break;
				int32 count = fFileList->CountItems();
				// The true adds to the selection instead of replacing it. With 10 rows and a step
				// of 3 it selects rows 0, 3, 6 and 9.
				for (int32 i = 0; i < count; i += n)
					fFileList->Select(i, true);
				break;
			}
			case kSelectionChanged:
				Preview();
				break;
			case kStartProcess:
				CreateBitmap();
				break;
			case kVideoSelected:
				RefreshVideoInfo();
				break;
			default:
				BWindow::MessageReceived(message);
				break;
		}
	}

	static void Alert(const char* text)
	{
		BAlert* alert = new BAlert("", text, "OK", NULL, NULL, B_WIDTH_AS_USUAL, B_INFO_ALERT);
		// Go without arguments waits for the answer, and the alert then deletes itself, so there
		// is no delete.
		alert->Go();
	}

	// Stands before every use of fDecomposer. It tells the user itself, so callers simply return
	// on failure.
	status_t CheckVideo()
	{
		if (fDecomposer == nullptr) {
			Alert("Please select valid movie");
			return B_ERROR;
		}
		status_t status = fDecomposer->InitCheck();
		if (status != B_OK)
			Alert("Invalid Movie File ... maybe");
		return status;
	}

	// Takes no ownership: the caller deletes the bitmap on either result, which is harmless for
	// null.
	status_t CheckBitmap(BBitmap* bitmap)
	{
		if (bitmap == nullptr || !bitmap->IsValid())
			return B_ERROR;
		return B_OK;
	}

	void Preview()
	{
		if (CheckVideo() != B_OK)
			return;
		// The first selected row, or a negative number when nothing is selected. That is normal
		// after a rebuild and passes without an alert.
		int32 index = fFileList->CurrentSelection(0);
		if (index < 0)
			return;
		BBitmap* bitmap = fDecomposer->GetBitmap(int64(index));
		if (CheckBitmap(bitmap) != B_OK) {
			Alert("Invalid Bitmap");
			delete bitmap;
			return;
		}
		fImageBox->SetViewBitmap(bitmap, bitmap->Bounds(), fImageBox->Bounds(),
			B_FOLLOW_LEFT | B_FOLLOW_TOP, B_TILE_BITMAP);
		fImageBox->Invalidate();
		delete bitmap;
	}

	void RefreshVideoInfo()
	{
		delete fDecomposer;
		// Cleared before the path is looked up, because the early return below would otherwise
		// leave a pointer to the deleted source for CheckVideo to use.
		fDecomposer = nullptr;
		entry_ref ref;
		if (get_ref_for_path(fMovieView->Path(), &ref) != B_OK) {
			Alert("Couldn't get path for movie");
			return;
		}
		fDecomposer = new FrameSource(ref);
		if (CheckVideo() != B_OK)
			return;
		// Reached only after CheckVideo has confirmed a track, which CountFrames needs.
		fFileList->SetTotalNumber(int32(fDecomposer->CountFrames()));
	}

	// The export run: one file per selected line, written by the marked
	// format's translator.
	void CreateBitmap()
	{
		if (CheckVideo() != B_OK)
			return;
		BPath folderPath(fDirView->Path(), NULL, false);
		if (folderPath.InitCheck() != B_OK)
			Alert("Folder InitCheck Failed");
		FormatItem* item = fFormatSelector->GetCurrentMenuItem();
		// No translator offered a picture format, so there is nothing to write with.
		if (item == nullptr)
			return;
		translator_id translator = item->fTranslatorID;
		uint32 type = item->fTypeCode;

		BPath filePath;
		BFile file;
		for (int32 n = 0;; n++) {
			// Asks for the n-th selected row and ends when there is none. A file that fails is
			// skipped with continue, which still moves n on, so one bad frame doesn't stop the
			// rest.
			int32 index = fFileList->CurrentSelection(n);
			if (index < 0)
				break;
			const char* name = static_cast<BStringItem*>(fFileList->ItemAt(index))->Text();
			// Starts again from the folder each time, because Append adds to what is there: a
			// second name would otherwise give /out/frame1.png/frame2.png.
			filePath = folderPath;
			filePath.Append(name, false);
			if (file.SetTo(filePath.Path(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE)
				!= B_OK) {
				Alert("File Creation Failed");
				continue;
			}
			BBitmap* bitmap = fDecomposer->GetBitmap(int64(index));
			if (CheckBitmap(bitmap) != B_OK) {
				Alert("Invalid Bitmap");
				delete bitmap;
				continue;
			}
			// From here the stream owns the bitmap.
			BBitmapStream stream(bitmap);
			BTranslatorRoster::Default()->Translate(translator, &stream, NULL, &file, type);
			file.Sync();
			BBitmap* back = nullptr;
			// Takes the bitmap back from the stream, which would otherwise delete it at the end of
			// the scope; the delete below is then the only one.
			stream.DetachBitmap(&back);
			delete back;
		}
	}

private:
	static void AllowDigitsOnly(BTextControl* control)
	{
		// The counter is wider than a byte, as an 8-bit one would wrap from 255 to 0 and never end
		// the loop.
		for (uint32 c = 0; c <= 255; c++) {
			if (c < '0' || c > '9')
				control->TextView()->DisallowChar(c);
		}
	}

	DropView* fMovieView = nullptr;
	DropView* fDirView = nullptr;
	NameList* fFileList = nullptr;
	FormatSelector* fFormatSelector = nullptr;
	// Owned by the window and replaced by RefreshVideoInfo; null until a movie has been dropped.
	FrameSource* fDecomposer = nullptr;
	BTextControl* fPrefixControl = nullptr;
	BTextControl* fSuffixControl = nullptr;
	BTextControl* fInitialNumberControl = nullptr;
	BTextControl* fEveryControl = nullptr;
	BBox* fImageBox = nullptr;
};

// ---------------------------------------------------------------------------
// The tooltip: its settings and shared record, its view with the polling
// thread, its drawing, and its window.

constexpr rgb_color kTipColor = {255, 203, 0, 255};
constexpr rgb_color kTipLight = {255, 255, 80, 255};
constexpr rgb_color kTipDark = {175, 123, 0, 255};
constexpr rgb_color kTipText = {0, 0, 0, 255};

struct TipSettings {
	bool enabled = true;
	bool show_once = false;
	bigtime_t show_delay = 500000;
	// Counted in microseconds, as bigtime_t is: three seconds.
	bigtime_t hold_time = 3000000;
	// Reads be_plain_font, which must exist by then. ShellApplication makes its TipWindow in the
	// constructor body, after BApplication has been set up.
	BFont font = *be_plain_font;
};

class TipView;

// Shared by the window's thread and the polling thread. Message handlers run with the window
// locked, and the polling thread takes the same lock before it touches the changing fields. The
// quit flag is atomic because it is read and set without relying on that lock; the view and window
// pointers are set before the thread starts.
struct Tip {
	bool app_is_active = false;
	std::atomic<bool> quit_requested{false};
	bool stop_requested = false;
	bool restart_requested = false;
	bool visible = false;
	BPoint anchor;
	BRect hot_rect;
	TipView* view = nullptr;
	BWindow* window = nullptr;
	bigtime_t show_at = 0;
	bigtime_t hide_at = 0;
	TipSettings settings;
};

class TipView : public BView {
public:
	explicit TipView(TipSettings* settings)
		: BView(BRect(0, 0, 10, 10), "tool_tip", B_FOLLOW_ALL, B_WILL_DRAW)
	{
		if (settings != nullptr)
			fTip.settings = *settings;
		// An empty string rather than null, so that measuring and drawing work before the first
		// request arrives.
		fString = static_cast<char*>(malloc(1));
		fString[0] = '\0';
		SetFont(&fTip.settings.font, B_FONT_ALL);
		SetViewColor(kTipColor);
	}

	~TipView() override
	{
		// The order matters: the thread uses fTip, and fString through AdjustWindow, so both must
		// outlive it. It sees the flag at its next turn, after a pause of at most about 50 ms.
		fTip.quit_requested = true;
		status_t result;
		wait_for_thread(fThread, &result);
		free(fString);
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
			case B_SOME_APP_ACTIVATED:
				message->FindBool("active", &fTip.app_is_active);
				break;
			case kTipStart:
			{
				// The request must carry a point, a rectangle and a string, as the one from
				// TruncatedLine does.
				message->FindPoint("start", &fTip.anchor);
				message->FindRect("bounds", &fTip.hot_rect);
				const char* text = nullptr;
				message->FindString("string", &text);
				free(fString);
				// Copied, because the string found belongs to the message and goes away with it.
				fString = static_cast<char*>(malloc(strlen(text) + 1));
				strcpy(fString, text);
				AdjustWindow();
				fTip.restart_requested = true;
				break;
			}
			case kTipStop:
				fTip.stop_requested = true;
				break;
		}
	}

	void AllAttached() override
	{
		fTip.app_is_active = true;
		// Everything the thread reads is set before it is spawned. Its loop needs the window,
		// which exists only once the view is attached, so the constructor would be too early.
		fTip.quit_requested = false;
		fTip.view = this;
		fTip.window = Window();
		fThread = spawn_thread(ToolTipThread, "tip_thread", B_DISPLAY_PRIORITY, &fTip);
		// A spawned thread stays suspended until it is resumed.
		resume_thread(fThread);
	}

	// The drawing: a frame, a bevel and the text cut at its end.
	void Draw(BRect updateRect) override
	{
		BRect bounds = Bounds();
		SetHighColor(make_color(0, 0, 0, 255));
		StrokeRect(bounds, B_SOLID_HIGH);
		BRect inner = bounds;
		inner.InsetBy(1, 1);
		SetHighColor(kTipLight);
		StrokeLine(BPoint(inner.left, inner.bottom), BPoint(inner.left, inner.top), B_SOLID_HIGH);
		// The horizontal lines stop one pixel short at both ends, so the light and dark edges
		// don't draw over each other in the corners.
		StrokeLine(BPoint(inner.left + 1, inner.top), BPoint(inner.right - 1, inner.top),
			B_SOLID_HIGH);
		SetHighColor(kTipDark);
		StrokeLine(BPoint(inner.right, inner.top), BPoint(inner.right, inner.bottom),
			B_SOLID_HIGH);
		StrokeLine(BPoint(inner.right - 1, inner.bottom), BPoint(inner.left + 1, inner.bottom),
			B_SOLID_HIGH);

		BFont font;
		GetFont(&font);
		font_height height;
		font.GetHeight(&height);
		MovePenTo(5, height.ascent + 3);
		// Cutting can put an ellipsis in place of the end, so the result gets room beyond the text
		// itself.
		char* result = static_cast<char*>(malloc(strlen(fString) + 16));
		if (result == nullptr)
			return;
		const char* strings[1] = {fString};
		char* results[1] = {result};
		// The 8 is the margin AdjustWindow added; the 1 makes up for its cutting widths to whole
		// pixels. A text 100.6 wide gets a window 108 wide, and 108 - 8 + 1 = 101 still fits it,
		// where 100 would cut it.
		font.GetTruncatedStrings(strings, 1, B_TRUNCATE_END, Bounds().Width() - 8 + 1, results);
		SetLowColor(kTipColor);
		SetHighColor(kTipText);
		DrawString(result);
		free(result);
	}

	// Works only once the view is attached, since the window pointer is null before. If the lock
	// fails, the caller's settings stay as they were.
	void GetSettings(TipSettings* settings)
	{
		if (!fTip.window->Lock())
			return;
		*settings = fTip.settings;
		fTip.window->Unlock();
	}

	void SetSettings(TipSettings* settings)
	{
		if (!fTip.window->Lock())
			return;
		// Compared before the assignment, after which the two fonts would be equal.
		bool fontChanged = settings->font != fTip.settings.font;
		fTip.settings = *settings;
		if (fontChanged) {
			SetFont(&fTip.settings.font, B_FONT_ALL);
			AdjustWindow();
		}
		fTip.window->Unlock();
	}

	// Sizing and placing the window on the screen.
	void AdjustWindow()
	{
		BScreen screen(B_MAIN_SCREEN_ID);
		BRect area = screen.Frame();
		// Keeps the tip 2 pixels away from the screen's edges.
		area.InsetBy(2, 2);
		font_height height;
		fTip.settings.font.GetHeight(&height);
		float width = fTip.settings.font.StringWidth(fString) + 8;
		float tall = height.ascent + height.descent + height.leading + 6;
		// Below and to the right of the pointer, pushed back if it would leave the area. With the
		// area ending at 1021, a tip 108 wide and an anchor at 1000, 1010 + 108 is too far, so x
		// becomes 913.
		float x = fTip.anchor.x + 10;
		if (x + width > area.right)
			x = area.right - width;
		float y = fTip.anchor.y + 16;
		if (y + tall > area.bottom)
			y = area.bottom - tall;
		// Cut to whole pixels, so the edges and text don't fall between them.
		Window()->MoveTo(float(int32(x)), float(int32(y)));
		Window()->ResizeTo(float(int32(width)), float(int32(tall)));
		Invalidate(Bounds());
	}

	// The polling thread: it never waits for the window's lock.
	static int32 ToolTipThread(void* data)
	{
		Tip* tip = static_cast<Tip*>(data);
		while (!tip->quit_requested) {
			// A timeout of 0 gives up at once and tries again on the next turn. Waiting here could
			// deadlock: the destructor waits for this thread, possibly while its own thread holds
			// the window's lock.
			if (tip->window->LockWithTimeout(0) == B_OK) {
				BPoint where;
				uint32 buttons;
				tip->view->GetMouse(&where, &buttons, true);
				where = tip->view->ConvertToScreen(where);
				bigtime_t now = system_time();
				if (tip->visible) {
					// A visible tip goes when a stop was asked for, when the pointer has left the
					// rectangle of the text, or when its time is up.
					if (tip->stop_requested || !tip->hot_rect.Contains(where) || now > tip->hide_at) {
						tip->window->Hide();
						tip->visible = false;
					}
				} else if (!tip->stop_requested && tip->hot_rect.Contains(where)
					&& now > tip->show_at) {
					// The tip appears where the pointer is now, not where it was when the request
					// was sent. It is placed before Show, so it doesn't flash up at the old
					// position.
					tip->anchor = where;
					tip->view->AdjustWindow();
					tip->window->Show();
					// Leaves the focus with the window the user is working in.
					tip->window->Activate(false);
					tip->visible = true;
					// Shown at 10 s with the default hold time, the tip is hidden at the first
					// turn after 13 s.
					tip->hide_at = now + tip->settings.hold_time;
				}
				tip->window->Unlock();
			}
			// Outside the lock, so the window can handle its messages during the pause.
			snooze(50000);
		}
		return 0;
	}

private:
	char* fString = nullptr;
	thread_id fThread = -1;
	Tip fTip;
};

class TipWindow : public BWindow {
public:
	explicit TipWindow(TipSettings* settings)
		: BWindow(BRect(0, 0, 10, 10), "tool_tip", B_NO_BORDER_WINDOW_LOOK,
			  B_FLOATING_ALL_WINDOW_FEEL, B_AVOID_FRONT, B_CURRENT_WORKSPACE)
	{
		fView = new TipView(settings);
		AddChild(fView);
		// Starts the message loop without showing the window; the polling thread shows it when a
		// tip is due.
		Run();
	}
	~TipWindow() override = default;

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
			case kTipStart:
			case kTipStop:
			case B_SOME_APP_ACTIVATED:
				// Posted again with the view as its handler, because a message sent to the window
				// doesn't reach the view by itself.
				PostMessage(message, fView, NULL);
				break;
			default:
				BWindow::MessageReceived(message);
				break;
		}
	}

private:
	TipView* fView;
};

// ---------------------------------------------------------------------------
// The application and its entry point.

class ShellApplication : public BApplication {
public:
	ShellApplication()
		: BApplication("application/x-vnd.zelvarin-Cadrelle")
	{
		// Made before Run, so the handler below always has a window to pass tip messages to.
		fToolTip = new TipWindow(NULL);
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
			// Views post tip requests to be_app and don't need to know the tip window; this is
			// where they are handed on.
			case kTipStart:
			case B_SOME_APP_ACTIVATED:
			case kTipStop:
				fToolTip->PostMessage(message);
				break;
			default:
				BApplication::MessageReceived(message);
				break;
		}
	}

	void ReadyToRun() override
	{
		MainWindow* window = new MainWindow();
		window->Show();
	}

private:
	TipWindow* fToolTip;
};

int shell_main()
{
	// Lives on the stack: Run returns only when the application quits, and the object is destroyed
	// after that.
	ShellApplication app;
	app.Run();
	return 0;
}

} // namespace

// Linking every entry point above is the check; nothing is run.
TEST(ApplicationCalls, CompileAndLink)
{
	// Volatile keeps the compiler from proving the branch dead and dropping it, so the calls
	// inside must still be linked.
	volatile bool never = false;
	if (never) {
		shell_main();
		// These calls cover what shell_main doesn't reach, such as GetSettings and SetSettings,
		// which nothing else here calls.
		DropView drop(BRect(0, 0, 99, 9), "drop", "Label", "Text", "video", nullptr);
		EXPECT_NE(drop.Path(), nullptr);
		TipSettings settings;
		TipView tip(&settings);
		tip.GetSettings(&settings);
		tip.SetSettings(&settings);
		NameList list(BRect(0, 0, 99, 99), "list");
		list.SetPrefix("frame");
		list.SetSuffix(".png");
		list.SetInitialNumber(1);
		list.SetTotalNumber(3);
	}
	SUCCEED();
}
