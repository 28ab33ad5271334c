/*
 * Puts a list inside a scroll view and checks the layout and the scrolling that follow. The first
 * test works outward from the list's own frame: border and bar are wrapped around it, so the
 * scroll view's size is a result, not an input. The second opens a window and takes one scroll
 * position through arrows, paging, a thumb drag and a shrinking list, each stage starting where
 * the last one ended. Reads of the open window's views go through Locked.
 */
#include "ControlsTestSupport.h"
#include "ListView.h"
#include "ScrollBar.h"
#include "ScrollView.h"
#include "StringItem.h"

namespace {

class OwningList : public BListView {
public:
	OwningList(BRect frame) : BListView(frame, "list", B_SINGLE_SELECTION_LIST, B_FOLLOW_ALL) {}
	// A list view does not delete its items, so rows made with new have to be deleted here.
	~OwningList() override
	{
		// The cast picks the overload that takes an index, since a bare 0 could also mean a null
		// item. The null returned by an empty list ends the loop.
		while (BListItem* item = RemoveItem(int32(0)))
			delete item;
	}
};

} // namespace

TEST_F(ControlsTest, ScrollViewFrameComesFromItsTarget)
{
	struct Case {
		border_style border;
		bool vertical;
		// For the fancy border with a bar, the border is 2 wide and the bar 14: left is 3 - 2 = 1,
		// right is 177 + 14 + 2 = 193.
		BRect expected;
	} cases[] = {
		// The list given at (3, 68)-(177, 168), as the main window makes it.
		{B_FANCY_BORDER, true, BRect(1, 66, 193, 170)},
		{B_PLAIN_BORDER, true, BRect(2, 67, 192, 169)},
		{B_NO_BORDER, true, BRect(3, 68, 191, 168)},
		{B_FANCY_BORDER, false, BRect(1, 66, 179, 170)},
	};
	for (const Case& c : cases) {
		auto* list = new OwningList(BRect(3, 68, 177, 168));
		// The scroll view takes the list as its child and deletes it when the round ends, so no
		// delete follows.
		BScrollView scroll("scroll", list, B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, 0, false,
			c.vertical, c.border);
		EXPECT_EQ(scroll.Frame(), c.expected) << int(c.border);
		float size = ControlLook::BorderSize(c.border);
		EXPECT_EQ(list->Frame(), BRect(size, size, size + 174, size + 100));
		EXPECT_EQ(scroll.Target(), list);
		BScrollBar* bar = scroll.ScrollBar(B_VERTICAL);
		EXPECT_EQ(bar != nullptr, c.vertical);
		if (bar != nullptr) {
			EXPECT_EQ(bar->Frame().left, list->Frame().right + 1);
			EXPECT_EQ(bar->Frame().right, scroll.Bounds().right - size);
			EXPECT_EQ(bar->Frame().Width(), B_V_SCROLL_BAR_WIDTH - 1);
		}
		EXPECT_EQ(scroll.ScrollBar(B_HORIZONTAL), nullptr);
	}
}

TEST_F(ControlsTest, ScrollBarArrowsPagingThumbAndRange)
{
	OwningList* list = nullptr;
	BScrollView* scroll = nullptr;
	Open(BRect(100, 100, 399, 299), [&](BView* panel) {
		list = new OwningList(BRect(10, 10, 180, 110));
		for (int32 i = 0; i < 100; i++)
			list->AddItem(new BStringItem("row"));
		scroll = new BScrollView("scroll", list, B_FOLLOW_LEFT | B_FOLLOW_TOP, 0, false, true);
		panel->AddChild(scroll);
	});
	BScrollBar* bar = scroll->ScrollBar(B_VERTICAL);
	float row = Locked(list, [&] { return list->ItemFrame(0).Height() + 1; });
	float visible = Locked(list, [&] { return list->Bounds().Height() + 1; });
	float max = Locked(bar, [&] {
		float min;
		float max;
		bar->GetRange(&min, &max);
		EXPECT_EQ(min, 0);
		// Heights get + 1 because both edges of a BRect lie inside it. At this top the last row
		// ends at the bottom edge.
		EXPECT_EQ(max, 100 * row - visible);
		EXPECT_NEAR(bar->Proportion(), visible / (100 * row), 0.001);
		return max;
	});
	auto top = [&] { return Locked(list, [&] { return list->Bounds().top; }); };

	BRect down = Locked(bar, [&] { return bar->IncrementArrowFrame(); });
	Click(bar, BPoint((down.left + down.right) / 2, (down.top + down.bottom) / 2));
	EXPECT_EQ(top(), row);
	BRect up = Locked(bar, [&] { return bar->DecrementArrowFrame(); });
	Click(bar, BPoint((up.left + up.right) / 2, (up.top + up.bottom) / 2));
	EXPECT_EQ(top(), 0);

	// A click in the track below the thumb pages down by a screenful less
	// one row.
	BRect thumb = Locked(bar, [&] { return bar->ThumbFrame(); });
	Click(bar, BPoint(thumb.left + 3, thumb.bottom + 5));
	EXPECT_EQ(top(), visible - row);

	// Dragging the thumb to the end of the track shows the last rows.
	thumb = Locked(bar, [&] { return bar->ThumbFrame(); });
	HeadlessScreen::MovePointer(ScreenPoint(bar, BPoint(thumb.left + 3, thumb.top + 3)));
	HeadlessScreen::PressButtons();
	Idle();
	// Far below the bar: the value has to stop at the maximum, not follow the pointer.
	HeadlessScreen::MovePointer(ScreenPoint(bar, BPoint(thumb.left + 3, 1000)));
	Idle();
	HeadlessScreen::ReleaseButtons();
	Idle();
	EXPECT_EQ(top(), max);

	// The range follows the content.
	Locked(list, [&] {
		// The view is still scrolled to the end here. Two rows fit without scrolling, so the range
		// closes to 0 and the position has to come back with it.
		while (list->CountItems() > 2)
			delete list->RemoveItem(int32(0));
		float min;
		float newMax;
		bar->GetRange(&min, &newMax);
		EXPECT_EQ(newMax, 0);
		EXPECT_EQ(bar->Value(), 0);
		EXPECT_EQ(list->Bounds().top, 0);
		return 0;
	});
}
