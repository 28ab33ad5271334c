/*
 * Drives list views in headless windows with clicks, keys, the wheel and direct calls, then checks
 * the selection, the number of change notices, the scroll position and the pixels drawn. List
 * state is read and changed under the window's lock, except for the notice counter, which is
 * atomic. Points are worked out in the list's own coordinates, which move with scrolling. Pixels
 * are compared after the window has gone idle, so that pending drawing is done.
 */
#include <atomic>

#include "ControlsTestSupport.h"
#include "InterfaceDefs.h"
#include "ListView.h"
#include "ScrollBar.h"
#include "ScrollView.h"
#include "StringItem.h"

namespace {

// Counts SelectionChanged calls, as the output file-name list reports them.
class CountingList : public BListView {
public:
	CountingList(BRect frame, list_view_type type)
		: BListView(frame, "list", type, B_FOLLOW_ALL)
	{
	}
	~CountingList() override
	{
		while (BListItem* item = RemoveItem(int32(0)))
			delete item;
	}
	void SelectionChanged() override { changes++; }
	// Atomic because the window's thread can raise it while the test reads it without the lock.
	std::atomic<int32> changes{0};
};

// Fills the list before it is attached, then hands it to the panel inside a scroll view. The
// returned pointer is only borrowed; the list goes with its window.
CountingList* BuildList(BView* panel, list_view_type type, int32 count)
{
	auto* list = new CountingList(BRect(10, 10, 200, 110), type);
	for (int32 i = 0; i < count; i++) {
		BString text("frame");
		text << i << ".png";
		list->AddItem(new BStringItem(text.String()));
	}
	panel->AddChild(new BScrollView("scroll", list, B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, 0,
		false, true, B_FANCY_BORDER));
	return list;
}

// Walks the selection under a single lock, so that no click or key can change it between two
// questions. An empty selection gives an empty vector.
std::vector<int32> Selection(BListView* list)
{
	return ControlsTest::Locked(list, [&] {
		std::vector<int32> out;
		for (int32 n = 0;; n++) {
			int32 index = list->CurrentSelection(n);
			if (index < 0)
				break;
			out.push_back(index);
		}
		return out;
	});
}

// A point to click in a row: 20 in from the left and halfway down, floored to a whole pixel. A row
// from 30 to 39 gives 34. It does not scroll, so the row must already be in view.
BPoint RowPoint(BListView* list, int32 index)
{
	return ControlsTest::Locked(list, [&] {
		BRect frame = list->ItemFrame(index);
		return BPoint(frame.left + 20, std::floor((frame.top + frame.bottom) / 2));
	});
}

} // namespace

TEST_F(ControlsTest, ListSelectsByMouseAndKeysWithOneNoticePerChange)
{
	CountingList* list = nullptr;
	Open(BRect(100, 100, 399, 299), [&](BView* panel) {
		list = BuildList(panel, B_MULTIPLE_SELECTION_LIST, 50);
	});
	auto click = [&](int32 row, uint32 modifiers) {
		Click(list, RowPoint(list, row), modifiers);
	};
	// The steps build on each other, each starting from the selection and anchor the last one
	// left, so their order matters. Shift+click on 5 selects 2 to 5 only because row 2 was clicked
	// before. However many rows change, one action gives one notice, and none if the selection
	// stays the same. The empty selections for shift+end and page up are placeholders, as the loop
	// checks those two by other means.
	struct Step {
		const char* what;
		std::function<void()> act;
		std::vector<int32> selection;
		int32 notices;
	} steps[] = {
		{"click", [&] { click(2, 0); }, {2}, 1},
		{"click the same row", [&] { click(2, 0); }, {2}, 0},
		{"shift+click", [&] { click(5, B_SHIFT_KEY); }, {2, 3, 4, 5}, 1},
		{"ctrl+click adds", [&] { click(0, B_CONTROL_KEY); }, {0, 2, 3, 4, 5}, 1},
		{"ctrl+click removes", [&] { click(3, B_CONTROL_KEY); }, {0, 2, 4, 5}, 1},
		{"click another", [&] { click(1, 0); }, {1}, 1},
		{"down", [&] { Key("\x1f"); }, {2}, 1},
		{"shift+down", [&] { Key("\x1f", B_SHIFT_KEY); }, {2, 3}, 1},
		{"shift+up", [&] { Key("\x1e", B_SHIFT_KEY); }, {2}, 1},
		{"home", [&] { Key("\x01"); }, {0}, 1},
		{"home again", [&] { Key("\x01"); }, {0}, 0},
		{"shift+end", [&] { Key("\x04", B_SHIFT_KEY); }, {}, 1},
		{"end", [&] { Key("\x04"); }, {49}, 1},
		{"page up", [&] { Key("\x0b"); }, {}, 1},
		{"Select", [&] { Locked(list, [&] { list->Select(7); return 0; }); }, {7}, 1},
		{"Select extend", [&] { Locked(list, [&] { list->Select(9, true); return 0; }); },
			{7, 9}, 1},
		{"Select extend again", [&] { Locked(list, [&] { list->Select(9, true); return 0; }); },
			{7, 9}, 0},
		{"Deselect", [&] { Locked(list, [&] { list->Deselect(7); return 0; }); }, {9}, 1},
		{"DeselectAll", [&] { Locked(list, [&] { list->DeselectAll(); return 0; }); }, {}, 1},
		{"DeselectAll on nothing",
			[&] { Locked(list, [&] { list->DeselectAll(); return 0; }); }, {}, 0},
	};
	for (Step& step : steps) {
		int32 before = list->changes;
		step.act();
		std::vector<int32> selection = Selection(list);
		if (std::string(step.what) == "shift+end") {
			// From the anchor (row 0) to the last row.
			ASSERT_EQ(selection.size(), 50u) << step.what;
		} else if (std::string(step.what) == "page up") {
			// How far a page reaches depends on the row height, so from row 49 any row from 41 to
			// 48 is accepted.
			ASSERT_EQ(selection.size(), 1u) << step.what;
			EXPECT_LT(selection[0], 49) << step.what;
			EXPECT_GT(selection[0], 40) << step.what;
		} else {
			EXPECT_EQ(selection, step.selection) << step.what;
		}
		// The counter runs through the whole table, so only its growth during this step counts.
		EXPECT_EQ(list->changes - before, step.notices) << step.what;
	}
}

TEST_F(ControlsTest, ListSingleSelectionKeepsOneRow)
{
	CountingList* list = nullptr;
	Open(BRect(100, 100, 399, 299), [&](BView* panel) {
		list = BuildList(panel, B_SINGLE_SELECTION_LIST, 10);
	});
	Click(list, RowPoint(list, 1), 0);
	EXPECT_EQ(list->changes, 1);
	// In single selection mode Shift, Control and the extend flag replace the row instead of
	// adding to it, each with one notice.
	Click(list, RowPoint(list, 4), B_SHIFT_KEY);
	EXPECT_EQ(list->changes, 2);
	Click(list, RowPoint(list, 5), B_CONTROL_KEY); // the last row in view
	EXPECT_EQ(list->changes, 3);
	Locked(list, [&] { list->Select(8, true); return 0; });
	EXPECT_EQ(list->changes, 4);
	// Moves down from row 8, which the Select call left as the current one. Had any earlier row
	// stayed selected, the list below would hold more than 9.
	Key("\x1f", B_SHIFT_KEY);
	EXPECT_EQ(Selection(list), (std::vector<int32>{9}));
	EXPECT_EQ(list->changes, 5);
}

TEST_F(ControlsTest, ListKeepsTheSelectionInViewAndDrawsOnlyRows)
{
	CountingList* list = nullptr;
	RecordingWindow* window = Open(BRect(100, 100, 399, 299), [&](BView* panel) {
		list = BuildList(panel, B_MULTIPLE_SELECTION_LIST, 1000);
	});
	Click(list, RowPoint(list, 0), 0);
	Key("\x04"); // End
	Locked(list, [&] {
		// End must scroll far enough to show the whole last row, not just select it.
		EXPECT_TRUE(list->Bounds().Contains(list->ItemFrame(999)));
		BScrollBar* bar = dynamic_cast<BScrollView*>(list->Parent())->ScrollBar(B_VERTICAL);
		float min;
		float max;
		bar->GetRange(&min, &max);
		EXPECT_EQ(bar->Value(), max);
		// The bar's value and the top of the list's bounds are the same number; a difference would
		// mean the bar and the view had drifted apart.
		EXPECT_EQ(bar->Value(), list->Bounds().top);
		return 0;
	});
	// The selected row shows in the blue-grey of a selection, the others
	// stay white.
	BPoint selected = Locked(list, [&] {
		// Near the right edge and just below the row's top, clear of the short file name, so the
		// pixel is background and not text.
		return BPoint(list->Bounds().right - 4, list->ItemFrame(999).top + 1);
	});
	EXPECT_EQ(Pixel(list, selected), Rgb(ControlLook::kSelection));
	BPoint other = Locked(list, [&] {
		return BPoint(list->Bounds().right - 4, list->ItemFrame(998).top + 1);
	});
	EXPECT_EQ(Pixel(list, other), 0xffffffu);
	Save(window, "list_end");

	// Page Up moves one screenful and keeps the new row visible.
	Key("\x0b");
	// Only visibility is checked, since the row reached depends on how many fit in the view.
	Locked(list, [&] {
		int32 row = list->CurrentSelection(0);
		EXPECT_TRUE(list->Bounds().Contains(list->ItemFrame(row)));
		return 0;
	});
	// The wheel scrolls towards the start.
	float before = Locked(list, [&] { return list->Bounds().top; });
	// (The list is scrolled: its visible part starts at its bounds' top.)
	BPoint inside = Locked(list, [&] { return list->Bounds().LeftTop() + BPoint(50, 50); });
	// A wheel event carries no position of its own, so the pointer has to be over the list first.
	HeadlessScreen::MovePointer(ScreenPoint(list, inside));
	HeadlessScreen::Wheel(0, -2);
	Idle();
	float after = Locked(list, [&] { return list->Bounds().top; });
	EXPECT_LT(after, before);
}

TEST_F(ControlsTest, ListRemovingRowsKeepsIndicesAndScrollRange)
{
	CountingList* list = nullptr;
	Open(BRect(100, 100, 399, 299), [&](BView* panel) {
		list = BuildList(panel, B_MULTIPLE_SELECTION_LIST, 100);
	});
	Locked(list, [&] {
		list->Select(10);
		list->Select(20, true);
		// Scrolled to the end, so that removing rows later must pull the view back.
		list->ScrollToItem(99);
		int32 notices = list->changes;
		delete list->RemoveItem(int32(0));
		delete list->RemoveItem(int32(15));
		EXPECT_EQ(list->changes, notices); // the rows that stay keep their state
		// Removing row 0 moves the selected 10 and 20 to 9 and 19. Row 15 then lies between them,
		// so its removal moves only the second, to 18.
		EXPECT_EQ(list->CurrentSelection(0), 9);
		EXPECT_EQ(list->CurrentSelection(1), 18);
		EXPECT_EQ(list->CurrentSelection(2), -1);
		EXPECT_EQ(list->CountItems(), 98);
		EXPECT_STREQ(static_cast<BStringItem*>(list->ItemAt(0))->Text(), "frame1.png");
		// Takes rows from the top until three are left, few enough to fit in the view.
		while (list->CountItems() > 3)
			delete list->RemoveItem(int32(0));
		// Nothing is left below the view: it scrolled back.
		EXPECT_EQ(list->Bounds().top, 0);
		BScrollBar* bar = dynamic_cast<BScrollView*>(list->Parent())->ScrollBar(B_VERTICAL);
		float min;
		float max;
		bar->GetRange(&min, &max);
		// With all rows in view there is nothing to scroll, so the range shrinks to zero.
		EXPECT_EQ(max, 0);
		return 0;
	});
}

// A list rebuilt row by row while its window is busy (the output names on
// every option edit) shows the new rows and nothing of the old ones, and
// so does the next rebuild after it was drawn; its scroll bar follows. The
// bare list and the one in a scroll view have windows of their own, so that
// what one invalidates does not draw the other.
TEST_F(ControlsTest, ListRebuiltRowByRowIsDrawnAnew)
{
	// Empties and refills the list under one lock, so the window cannot draw a half-built state in
	// between. A negative index leaves nothing selected.
	auto fill = [](BListView* list, int32 rows, int32 selected) {
		ControlsTest::Locked(list, [&] {
			while (BListItem* item = list->RemoveItem(int32(0)))
				delete item;
			for (int32 i = 0; i < rows; i++)
				list->AddItem(new BStringItem("new"));
			if (selected >= 0)
				list->Select(selected);
			return 0;
		});
	};
	CountingList* bare = nullptr;
	Open(BRect(100, 100, 399, 299), [&](BView* panel) {
		bare = new CountingList(BRect(10, 10, 200, 110), B_MULTIPLE_SELECTION_LIST);
		panel->AddChild(bare);
	});
	fill(bare, 100, -1);
	CountingList* scrolled = nullptr;
	Open(BRect(500, 100, 799, 299), [&](BView* panel) {
		scrolled = BuildList(panel, B_MULTIPLE_SELECTION_LIST, 100);
	});
	// Both windows must have drawn their 100 rows before the first pixels are taken.
	Idle();
	BScrollBar* bar = Locked(scrolled, [&] {
		return dynamic_cast<BScrollView*>(scrolled->Parent())->ScrollBar(B_VERTICAL);
	});

	// Samples the row's background at the right, away from the text, so it shows whether the row
	// is drawn as selected.
	auto rowPixel = [&](int32 index) {
		BPoint at = Locked(bare, [&] {
			return BPoint(bare->Bounds().right - 4, bare->ItemFrame(index).top + 1);
		});
		return Pixel(bare, at);
	};
	// Looks for a pixel that is not white in the first 40 columns of the row. Use it on unselected
	// rows only, as the selection colour would count as text.
	auto rowHasText = [&](int32 index) {
		BRect row = Locked(bare, [&] { return bare->ItemFrame(index); });
		for (float y = row.top; y <= row.bottom; y++) {
			for (float x = row.left; x < row.left + 40; x++) {
				if (Pixel(bare, BPoint(x, y)) != 0xffffffu)
					return true;
			}
		}
		return false;
	};
	// Samples the bar halfway across, at a fraction of its height from the top.
	auto barPixel = [&](float fraction) {
		BRect bounds = Locked(bar, [&] { return bar->Bounds(); });
		return Pixel(bar, BPoint(std::floor((bounds.left + bounds.right) / 2),
			std::floor(bounds.top + fraction * bounds.Height())));
	};
	// The colours are read from the bar itself with 100 rows in the list, to be compared after
	// each rebuild.
	uint32 thumbAtTop = barPixel(0.2f);
	uint32 trackBelow = barPixel(0.8f);
	ASSERT_NE(thumbAtTop, trackBelow) << "the thumb should cover only the top of the track";

	// Both lists are rebuilt before the wait, replacing 100 drawn rows by three.
	fill(bare, 3, 1);
	fill(scrolled, 3, -1);
	Idle();
	EXPECT_EQ(rowPixel(0), 0xffffffu);
	EXPECT_EQ(rowPixel(1), Rgb(ControlLook::kSelection));
	EXPECT_TRUE(rowHasText(2));
	EXPECT_FALSE(rowHasText(4));
	// Three rows fit: the thumb fills the track.
	EXPECT_EQ(barPixel(0.8f), barPixel(0.2f));

	// The second rebuild starts from a list already drawn with three rows. Row 4 must show text
	// again, row 1 must lose its selection colour, and the bar must return to the two colours
	// noted at the start.
	fill(bare, 100, -1);
	fill(scrolled, 100, -1);
	Idle();
	EXPECT_TRUE(rowHasText(4));
	EXPECT_EQ(rowPixel(1), 0xffffffu);
	EXPECT_EQ(barPixel(0.2f), thumbAtTop);
	EXPECT_EQ(barPixel(0.8f), trackBelow);
}
