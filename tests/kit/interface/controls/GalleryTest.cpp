// Every control in one window, saved as PNG files beside the test program
// for a person to look at: gallery.png, gallery_menu.png (the whole screen
// with the format menu open) and gallery_alert.png.

#include <thread>

#include "Alert.h"
#include "Bitmap.h"
#include "Box.h"
#include "Button.h"
#include "ControlsTestSupport.h"
#include "ListView.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "PopUpMenu.h"
#include "ScrollView.h"
#include "StringItem.h"
#include "StringView.h"
#include "TextControl.h"
#include "TextView.h"

namespace {

// Removes its rows and deletes them when it goes; the loop ends when RemoveItem gives back null on
// an empty list.
class GalleryList : public BListView {
public:
	GalleryList(BRect frame)
		: BListView(frame, "list", B_MULTIPLE_SELECTION_LIST, B_FOLLOW_ALL)
	{
	}
	~GalleryList() override
	{
		// The cast makes the 0 an index rather than a null item pointer.
		while (BListItem* item = RemoveItem(int32(0)))
			delete item;
	}
};

// Makes a labelled box holding one line of text. Only the left, top and width of the frame count,
// since the height comes from the font. With a line height h of 14 the box is 34 high; the text
// starts below the label at 14 and, inset by 3, runs from 17 to 31, again 14 high.
BBox* PathBox(BRect frame, const char* name, const char* label, const char* text)
{
	auto* box = new BBox(frame, name);
	box->SetLabel(label);
	font_height fh;
	box->GetFontHeight(&fh);
	float h = std::ceil(fh.ascent + fh.descent);
	box->ResizeTo(frame.Width(), 2 * h + 6);
	BRect line = box->Bounds();
	line.top += h;
	line.InsetBy(3, 3);
	box->AddChild(new BStringView(line, "file", text));
	return box;
}

void BuildGallery(BView* panel)
{
	BRect work(3, 3, 197, 297);
	BBox* movie = PathBox(work, "video_view", "Movie File",
		"/home/someone/Videos/holiday at the sea, day two.mkv");
	panel->AddChild(movie);
	// Shifts the first frame down so that its top lands 4 below the movie box. This needs the
	// height PathBox settled on: a movie box ending at 37 gives an offset of 38 and a top of 41.
	BBox* folder = PathBox(work.OffsetByCopy(0, movie->Frame().bottom + 4 - work.top),
		"dir_view", "Save Here", "Drop Folder To Save");
	panel->AddChild(folder);

	// The list ends at 180, short of the 197 of the boxes above, because the scroll view puts its
	// bar and border around the list.
	BRect listFrame(6, folder->Frame().bottom + 4, 197 - 14 - 3, folder->Frame().bottom + 104);
	auto* list = new GalleryList(listFrame);
	for (int32 i = 0; i < 40; i++) {
		BString name("frame");
		name << i << ".png";
		list->AddItem(new BStringItem(name.String()));
	}
	panel->AddChild(new BScrollView("scroll_list", list, B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, 0,
		false, true, B_FANCY_BORDER));
	// The first call replaces the selection and the other two extend it, so rows 1, 3 and 4 show
	// selected with a gap at 2.
	list->Select(1);
	list->Select(3, true);
	list->Select(4, true);

	// The tiny frame only sets the position; ResizeToPreferred gives the button its size.
	auto* button = new BButton(BRect(3, listFrame.bottom + 8, 4, listFrame.bottom + 9), "doit",
		"Do It!", new BMessage(four_char_code("doit")));
	panel->AddChild(button);
	button->ResizeToPreferred();

	font_height fh;
	panel->GetFontHeight(&fh);
	float rowHeight = 2 * std::ceil(fh.ascent + fh.descent);
	BRect row(210, 3, 404, 3 + rowHeight);
	auto* menu = new BPopUpMenu("FormatPopUpMenu", true, true, B_ITEMS_IN_COLUMN);
	for (const char* name : {"PNG image", "JPEG image", "TGA image", "BMP image"})
		menu->AddItem(new BMenuItem(name, new BMessage(four_char_code("fmt_"))));
	// The menu is in radio mode and takes its label from the marked item, so the field shows "PNG
	// image".
	menu->ItemAt(0)->SetMarked(true);
	panel->AddChild(new BMenuField(row, "selector", "Format", menu));
	const char* labels[] = {"Prefix", "Suffix", "Initial Number", "Every x frame"};
	const char* texts[] = {"frame", ".png", "0", "1"};
	for (int32 i = 0; i < 4; i++) {
		row.OffsetBy(0, rowHeight + 1);
		auto* field = new BTextControl(row, labels[i], labels[i], texts[i], new BMessage(four_char_code("fld_")));
		panel->AddChild(field);
	}
	row.OffsetBy(0, rowHeight + 1);
	row.bottom = row.top + 100;
	auto* image = new BBox(row, "image", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
	panel->AddChild(image);
	BBitmap picture(BRect(0, 0, 159, 89), B_RGB32);
	uint32* bits = static_cast<uint32*>(picture.Bits());
	for (int32 y = 0; y < 90; y++) {
		for (int32 x = 0; x < 160; x++) {
			uint32 r = uint32(x * 255 / 159);
			uint32 g = uint32(y * 255 / 89);
			// Red grows from 0 to 255 across and green from 0 to 255 down, over a fixed blue; the
			// top right pixel is 0xff0080. Dividing BytesPerRow by 4 steps by the bitmap's real
			// row length in pixels, even if rows are padded.
			bits[y * (picture.BytesPerRow() / 4) + x] = (r << 16) | (g << 8) | 0x80;
		}
	}
	image->SetViewBitmap(&picture, picture.Bounds(), image->Bounds(),
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_TILE_BITMAP);
}

} // namespace

TEST_F(ControlsTest, Gallery)
{
	RecordingWindow* window = Open(BRect(100, 100, 508, 400), BuildGallery, "Cadrelle");
	auto* prefix = Find<BTextControl>(window, "Prefix");
	// The click gives the field the focus and End moves the caret behind "frame", so the
	// underscore is added at the end.
	ClickCenter(prefix->TextView());
	Key("\x04");
	Type("_");
	Save(window, "gallery");

	auto* field = Find<BMenuField>(window, "MenuField");
	if (field == nullptr)
		field = Find<BMenuField>(window, "selector");
	ASSERT_NE(field, nullptr);
	ClickCenter(field);
	HeadlessScreen::SaveScreenPNG("gallery_menu.png");
	Key("\x1b");

	// Counted after Escape has closed the menu, so that the alert is the one window more.
	size_t windows = HeadlessScreen::Windows().size();
	// Go blocks until the alert is answered, so it runs on its own thread while this one waits for
	// the window, saves the screen and presses Enter. The join must come after that key.
	std::thread runner([] {
		(new BAlert("", "Invalid Movie File ... maybe", "OK", nullptr, nullptr,
			 B_WIDTH_AS_USUAL, B_INFO_ALERT))->Go();
	});
	ASSERT_EQ(HeadlessScreen::WaitFor(
		[&] { return HeadlessScreen::Windows().size() == windows + 1; }), B_OK);
	Idle();
	HeadlessScreen::SaveScreenPNG("gallery_alert.png");
	HeadlessScreen::TypeKey("\n");
	runner.join();
}
