/*
 * Shows the rows kept in a ListItemStore and turns mouse and keyboard input into selection
 * changes. Input handlers and the public selection calls change the store, invalidate the rows
 * that look different, move fCaret and fAnchor where needed, and then report at most once per
 * action through NotifySelection. Both fields are plain row indexes, so adding and removing rows
 * has to shift them too. Rows are measured by UpdateItem before the store reads their heights.
 * Changes of rows, font or size refresh the scroll bar, and those that can leave the view past the
 * end of the content also clamp its position.
 */
#include "ListView.h"

#include <algorithm>
#include <cmath>

#include "AppDefs.h"
#include "ControlLook.h"
#include "ListItem.h"
#include "Message.h"
#include "ScrollBar.h"
#include "ScrollView.h"
#include "Window.h"

namespace {

// Reads a field of the message the window is handling now, such as the modifiers that came with a
// click. Without a window or a current message the fallback is the answer.
int32 CurrentInt32(BView* view, const char* name, int32 fallback)
{
	int32 value = fallback;
	if (view->Window() != nullptr && view->Window()->CurrentMessage() != nullptr)
		view->Window()->CurrentMessage()->FindInt32(name, &value);
	return value;
}

// Rows the wheel moves per notch.
constexpr float kWheelRows = 3;

} // namespace

// Whatever flags the caller passes, drawing and frame events are switched on, because Draw and
// FrameResized depend on them.
BListView::BListView(BRect frame, const char* name, list_view_type type,
	uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags | B_WILL_DRAW | B_FRAME_EVENTS),
	  fType(type)
{
	SetViewColor(ControlLook::kFieldBackground);
	SetLowColor(ControlLook::kFieldBackground);
	// Items can be added before the list is in a window, so a font to measure them with is needed
	// from the start; AttachedToWindow compares against it later.
	GetFont(&fItemFont);
}

BListView::~BListView()
{
	// The items belong to whoever added them; they leave unselected.
	fItems.MakeEmpty();
	// The list owns its selection message, unlike its items.
	delete fSelectionMessage;
}

void BListView::UpdateItem(BListItem* item)
{
	item->Update(this, &fItemFont);
}

// Rebuilding a long list adds or removes its rows one by one, and each row
// moves every row below it: once the whole view waits to be drawn again,
// those invalidations add nothing, and they cost more than the rows
// themselves.
void BListView::InvalidateRows(BRect rect)
{
	// The flag is cleared by Draw, by ScrollTo and on attaching; until then further row
	// invalidations are dropped.
	if (fWaitsForDraw)
		return;
	Invalidate(rect);
	// A change at or above the top visible row yields a rectangle that covers the bounds, so
	// filling a list from the top sets the flag with the first row.
	if (rect.Contains(Bounds()))
		fWaitsForDraw = true;
}

bool BListView::AddItem(BListItem* item)
{
	return AddItem(item, CountItems());
}

// The one-argument version comes through here with the index CountItems(), which is valid and
// appends.
bool BListView::AddItem(BListItem* item, int32 index)
{
	if (item == nullptr || index < 0 || index > CountItems())
		return false;
	// The store takes the height from the item as it is added, so the item has to be measured
	// first.
	UpdateItem(item);
	if (!fItems.AddItem(item, index))
		return false;
	// Keeps the caret on the same item: with the caret on row 4, inserting at 2 makes it 5. An
	// unset caret (-1) is below every valid index and stays unset.
	if (fCaret >= index)
		fCaret++;
	if (fAnchor >= index)
		fAnchor++;
	if (Window() != nullptr) {
		// The new row and every row after it moved; only what shows counts.
		BRect bounds = Bounds();
		float top = fItems.TopOf(index);
		if (top <= bounds.bottom)
			InvalidateRows(BRect(bounds.left, std::max(top, bounds.top), bounds.right,
				bounds.bottom));
		UpdateScrollBar();
	}
	return true;
}

BListItem* BListView::RemoveItem(int32 index)
{
	if (index < 0 || index >= CountItems())
		return nullptr;
	float top = fItems.TopOf(index);
	BListItem* item = fItems.RemoveItem(index);
	if (item == nullptr)
		return nullptr;
	// A caret below the removed row moves up with its item. A caret on the removed row stays at
	// that index, now the next item, unless the last row went: then it steps back, and to -1 once
	// the list is empty.
	if (fCaret > index || fCaret >= CountItems())
		fCaret--;
	if (fAnchor > index || fAnchor >= CountItems())
		fAnchor--;
	if (Window() != nullptr) {
		BRect bounds = Bounds();
		if (top <= bounds.bottom)
			InvalidateRows(BRect(bounds.left, std::max(top, bounds.top), bounds.right,
				bounds.bottom));
		UpdateScrollBar();
		// With fewer rows the view may now be scrolled past the end.
		ClampScroll();
	}
	return item;
}

bool BListView::RemoveItem(BListItem* item)
{
	return RemoveItem(IndexOf(item)) != nullptr;
}

void BListView::MakeEmpty()
{
	fItems.MakeEmpty();
	fCaret = fAnchor = -1;
	if (Window() != nullptr) {
		Invalidate();
		UpdateScrollBar();
		ClampScroll();
	}
}

int32 BListView::IndexOf(BPoint point) const
{
	return fItems.IndexAt(point.y);
}

// The store moves its walk cursor while answering, which is why fItems is mutable and this method
// can be const.
int32 BListView::CurrentSelection(int32 n) const
{
	return fItems.NthSelected(n);
}

void BListView::SelectionChanged()
{
}

void BListView::SetSelectionMessage(BMessage* message)
{
	// Setting the message already in use must not delete it. Otherwise the old one is freed and
	// the list owns the new one; null turns the message off.
	if (message != fSelectionMessage) {
		delete fSelectionMessage;
		fSelectionMessage = message;
	}
}

// Called after the store, caret and anchor are settled, so a SelectionChanged override sees the
// final state. The message is passed to Invoke explicitly, leaving the invocation message for
// double clicks and Enter.
void BListView::NotifySelection()
{
	SelectionChanged();
	if (fSelectionMessage != nullptr)
		Invoke(fSelectionMessage);
}

// Invalidates one rectangle from the first to the last selected row, including unselected rows
// between them. With rows 2 and 9 selected, rows 2 to 9 are redrawn.
void BListView::InvalidateSelectionSpan()
{
	if (fItems.CountSelected() == 0 || Window() == nullptr)
		return;
	BRect first = ItemFrame(fItems.FirstSelected());
	BRect last = ItemFrame(fItems.LastSelected());
	Invalidate(first | last);
}

bool BListView::SelectOnly(int32 from, int32 to)
{
	int32 low = std::max(int32(0), std::min(from, to));
	int32 high = std::min(CountItems() - 1, std::max(from, to));
	if (low > high)
		return false;
	// Count and both ends together prove that exactly this range is selected: for 3 to 5, three
	// rows with first 3 and last 5 leave no room for a gap or a stray row.
	if (fItems.CountSelected() == high - low + 1 && fItems.FirstSelected() == low
		&& fItems.LastSelected() == high)
		return false;
	// Called once for the old selection, while the store still knows it, and again below for the
	// new one.
	InvalidateSelectionSpan();
	fItems.DeselectAll();
	for (int32 i = low; i <= high; i++)
		fItems.Select(i);
	InvalidateSelectionSpan();
	return true;
}

bool BListView::SelectRangeAdding(int32 from, int32 to)
{
	int32 low = std::max(int32(0), std::min(from, to));
	int32 high = std::min(CountItems() - 1, std::max(from, to));
	bool changed = false;
	// On an empty list or a range wholly outside it, low exceeds high, so the loop does not run
	// and the answer is false.
	for (int32 i = low; i <= high; i++)
		changed |= fItems.Select(i);
	if (changed && Window() != nullptr)
		Invalidate(ItemFrame(low) | ItemFrame(high));
	return changed;
}

void BListView::Select(int32 index, bool extend)
{
	if (index < 0 || index >= CountItems())
		return;
	bool changed;
	if (fType == B_SINGLE_SELECTION_LIST || !extend) {
		changed = SelectOnly(index, index);
	} else {
		changed = fItems.Select(index);
		if (changed)
			InvalidateItem(index);
	}
	// Caret and anchor move even when the row was already selected, so the next arrow key or Shift
	// click starts here.
	fCaret = fAnchor = index;
	if (changed)
		NotifySelection();
}

void BListView::Select(int32 from, int32 to, bool extend)
{
	if (from > to)
		std::swap(from, to);
	// The range is clipped rather than refused: -3 to 4 selects rows 0 to 4, and a range with no
	// row in it does nothing.
	from = std::max(from, int32(0));
	to = std::min(to, CountItems() - 1);
	if (from > to)
		return;
	// A single selection list takes the first row of the clipped range.
	if (fType == B_SINGLE_SELECTION_LIST) {
		Select(from, false);
		return;
	}
	bool changed = extend ? SelectRangeAdding(from, to) : SelectOnly(from, to);
	fAnchor = from;
	fCaret = to;
	if (changed)
		NotifySelection();
}

void BListView::Deselect(int32 index)
{
	if (fItems.Deselect(index)) {
		InvalidateItem(index);
		NotifySelection();
	}
}

void BListView::DeselectAll()
{
	if (fItems.CountSelected() == 0)
		return;
	// The span comes from the selected rows, so it must be invalidated before they are deselected.
	InvalidateSelectionSpan();
	fItems.DeselectAll();
	NotifySelection();
}

void BListView::DeselectExcept(int32 from, int32 to)
{
	if (from > to)
		std::swap(from, to);
	bool changed = false;
	// The end is read before the loop because deselecting rows changes it. With nothing selected
	// the start is negative and the loop does not run.
	int32 last = fItems.LastSelected();
	for (int32 i = fItems.FirstSelected(); i >= 0 && i <= last; i++) {
		if ((i < from || i > to) && fItems.Deselect(i)) {
			InvalidateItem(i);
			changed = true;
		}
	}
	if (changed)
		NotifySelection();
}

void BListView::SetListType(list_view_type type)
{
	if (type == fType)
		return;
	fType = type;
	// A single selection list may hold one selected row at most, so the first one stays and the
	// others go.
	if (type == B_SINGLE_SELECTION_LIST && fItems.CountSelected() > 1) {
		int32 keep = fItems.FirstSelected();
		InvalidateSelectionSpan();
		fItems.DeselectAll(keep);
		NotifySelection();
	}
}

// Edges are inclusive, hence the -1: with rows 16 high, row 2 spans 32 to 47 and row 3 starts at
// 48. An index out of range gives a default rectangle.
BRect BListView::ItemFrame(int32 index)
{
	BRect bounds = Bounds();
	if (index < 0 || index >= CountItems())
		return BRect();
	float top = fItems.TopOf(index);
	return BRect(bounds.left, top, bounds.right, top + fItems.HeightAt(index) - 1);
}

void BListView::InvalidateItem(int32 index)
{
	if (Window() != nullptr && index >= 0 && index < CountItems())
		Invalidate(ItemFrame(index));
}

// Scrolls no further than needed: a row above the view is put at its top, a row below at its
// bottom. In a view showing 0 to 99, a row ending at 159 scrolls to 60. A visible row causes no
// scrolling.
void BListView::ScrollToItem(int32 index)
{
	if (index < 0 || index >= CountItems())
		return;
	BRect frame = ItemFrame(index);
	BRect bounds = Bounds();
	if (frame.top < bounds.top)
		ScrollTo(BPoint(bounds.left, frame.top));
	else if (frame.bottom > bounds.bottom)
		ScrollTo(BPoint(bounds.left, std::max(0.0f, frame.bottom - bounds.Height())));
}

void BListView::ScrollToSelection()
{
	ScrollToItem(CurrentSelection(0));
}

// Counts whole rows for Page Up and Page Down, judged by the height of the caret's row: 100 pixels
// with rows of 16 give 6. It is at least 1, so a page key still moves in a very low view.
int32 BListView::VisibleRows()
{
	float row = CountItems() > 0 ? fItems.HeightAt(std::max(fCaret, int32(0))) : 0;
	if (row <= 0)
		return 1;
	return std::max(int32(1), int32(std::floor((Bounds().Height() + 1) / row)));
}

void BListView::UpdateScrollBar()
{
	if (fScrollView == nullptr)
		return;
	BScrollBar* bar = fScrollView->ScrollBar(B_VERTICAL);
	if (bar == nullptr)
		return;
	// Bounds().Height() is one less than the number of pixels shown.
	float visible = Bounds().Height() + 1;
	float total = fItems.TotalHeight();
	// The range holds positions of the view's top, so it ends one view short of the content: 800
	// pixels of rows in a view of 100 give 0 to 700 and a proportion of 0.125.
	bar->SetRange(0, std::max(0.0f, total - visible));
	bar->SetProportion(total > 0 ? std::min(1.0f, visible / total) : 1.0f);
	float row = CountItems() > 0 ? fItems.HeightAt(0) : 16;
	// A page step leaves one row of the previous page in view, but is never less than a row.
	bar->SetSteps(row, std::max(row, visible - row));
}

// Pulls the view back when its top lies beyond the last useful position: at 700, with content of
// 600 and a view of 100, it goes to 500. It does not scroll further down.
void BListView::ClampScroll()
{
	BRect bounds = Bounds();
	float max = std::max(0.0f, fItems.TotalHeight() - (bounds.Height() + 1));
	if (bounds.top > max)
		ScrollTo(BPoint(bounds.left, max));
}

void BListView::AttachedToWindow()
{
	BView::AttachedToWindow();
	fWaitsForDraw = false;
	BFont font;
	GetFont(&font);
	// A view's font can change when it joins a window. Items are measured anew just when it did,
	// and before RefreshHeights, which copies the heights they then report.
	if (font != fItemFont) {
		fItemFont = font;
		for (int32 i = 0; i < CountItems(); i++)
			UpdateItem(ItemAt(i));
		fItems.RefreshHeights();
	}
	UpdateScrollBar();
	ClampScroll();
}

void BListView::SetFont(const BFont* font, uint32 mask)
{
	BView::SetFont(font, mask);
	GetFont(&fItemFont);
	for (int32 i = 0; i < CountItems(); i++)
		UpdateItem(ItemAt(i));
	fItems.RefreshHeights();
	if (Window() != nullptr) {
		Invalidate();
		UpdateScrollBar();
		ClampScroll();
	}
}

void BListView::Draw(BRect updateRect)
{
	fWaitsForDraw = false;
	BRect bounds = Bounds();
	updateRect = updateRect & bounds;
	if (!updateRect.IsValid())
		return;
	int32 count = CountItems();
	// Only the rows that meet the rectangle are drawn, however long the list.
	int32 first = fItems.IndexAt(std::max(updateRect.top, 0.0f));
	float contentBottom = fItems.TotalHeight() - 1;
	if (first >= 0) {
		for (int32 i = first; i < count; i++) {
			BRect frame = ItemFrame(i);
			if (frame.top > updateRect.bottom)
				break;
			ItemAt(i)->DrawItem(this, frame, true);
		}
	}
	// Below the last row, or everywhere in an empty list, the background is filled here. An update
	// rectangle that starts below the rows finds no first row and gets this fill alone.
	if (contentBottom < updateRect.bottom) {
		SetHighColor(ViewColor());
		FillRect(BRect(updateRect.left, std::max(contentBottom + 1, updateRect.top),
			updateRect.right, updateRect.bottom));
	}
}

void BListView::MouseDown(BPoint where)
{
	if (!IsFocus())
		MakeFocus(true);
	int32 index = IndexOf(where);
	if (index < 0)
		return;
	int32 mods = CurrentInt32(this, "modifiers", int32(modifiers()));
	int32 clicks = CurrentInt32(this, "clicks", 1);
	bool multiple = fType == B_MULTIPLE_SELECTION_LIST;
	bool shift = (mods & B_SHIFT_KEY) != 0;
	bool toggle = (mods & (B_CONTROL_KEY | B_COMMAND_KEY)) != 0;

	// A second click on the selected caret row invokes and leaves the selection alone. With a
	// modifier held it is treated as one more selecting click.
	if (clicks >= 2 && index == fCaret && IsItemSelected(index) && !shift && !toggle) {
		Invoke();
		return;
	}

	bool changed;
	fTrackToggles = false;
	if (multiple && shift) {
		// The anchor stays put so that the range can turn around it: with anchor 3, Shift clicks
		// on 7 and then on 1 select 3 to 7 and then 1 to 3. Without a valid anchor the clicked row
		// serves as one.
		int32 anchor = fAnchor >= 0 && fAnchor < CountItems() ? fAnchor : index;
		changed = toggle ? SelectRangeAdding(anchor, index) : SelectOnly(anchor, index);
		fAnchor = anchor;
	} else if (multiple && toggle) {
		if (IsItemSelected(index))
			fItems.Deselect(index);
		else
			fItems.Select(index);
		InvalidateItem(index);
		changed = true;
		fAnchor = index;
		fTrackToggles = true;
	} else {
		changed = SelectOnly(index, index);
		fAnchor = index;
	}
	fCaret = index;
	ScrollToItem(index);
	if (changed)
		NotifySelection();
	// A drag reselects the range from the anchor, which would wipe out the other rows a toggling
	// click has just kept, so such a click starts no tracking.
	fTracking = !fTrackToggles;
	if (fTracking)
		SetMouseEventMask(B_POINTER_EVENTS, 0);
}

void BListView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragged)
{
	if (fTracking && CountItems() > 0) {
		// Dragging extends the selection from where the press began, and
		// past the list's edge it scrolls one row at a time.
		BRect bounds = Bounds();
		int32 index;
		if (where.y < bounds.top)
			index = std::max(int32(0), fItems.IndexAt(bounds.top) - 1);
		else if (where.y > bounds.bottom)
			index = std::min(CountItems() - 1, std::max(int32(0), fItems.IndexAt(bounds.bottom)) + 1);
		else
			index = IndexOf(where);
		// Inside the view but below the last row, the drag counts as being on the last row.
		if (index < 0)
			index = CountItems() - 1;
		// Movement within one row changes nothing, so rows are reselected and reported when the
		// pointer reaches another row.
		if (index != fCaret) {
			bool changed = fType == B_MULTIPLE_SELECTION_LIST ? SelectOnly(fAnchor, index)
				: SelectOnly(index, index);
			if (fType == B_SINGLE_SELECTION_LIST)
				fAnchor = index;
			fCaret = index;
			ScrollToItem(index);
			if (changed)
				NotifySelection();
		}
	}
	BView::MouseMoved(where, transit, dragged);
}

void BListView::MouseUp(BPoint where)
{
	fTracking = false;
}

// Targets past either end are clamped, so callers pass them freely: Page Up from row 2 by 6 rows
// asks for -4 and gets row 0. When extending, the anchor stays fixed and the range shrinks again
// as the caret returns to it.
void BListView::MoveCaret(int32 index, bool extend)
{
	int32 count = CountItems();
	if (count == 0)
		return;
	index = std::clamp(index, int32(0), count - 1);
	bool changed;
	if (extend && fType == B_MULTIPLE_SELECTION_LIST) {
		if (fAnchor < 0 || fAnchor >= count)
			fAnchor = fCaret >= 0 ? fCaret : index;
		changed = SelectOnly(fAnchor, index);
	} else {
		changed = SelectOnly(index, index);
		fAnchor = index;
	}
	fCaret = index;
	ScrollToItem(index);
	if (changed)
		NotifySelection();
}

void BListView::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes != 1) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	int32 mods = CurrentInt32(this, "modifiers", int32(modifiers()));
	bool shift = (mods & B_SHIFT_KEY) != 0;
	bool command = (mods & (B_CONTROL_KEY | B_COMMAND_KEY)) != 0;
	int32 count = CountItems();
	// Without a row to move from, the first key lands on the first (or
	// last) row.
	int32 caret = fCaret;
	// A caret that is unset or out of range falls back to the first selected row; fresh means
	// there is none either.
	if (caret < 0 || caret >= count)
		caret = CurrentSelection(0);
	bool fresh = caret < 0;

	switch (bytes[0]) {
		case B_UP_ARROW:
			MoveCaret(fresh ? count - 1 : caret - 1, shift);
			break;
		case B_DOWN_ARROW:
			MoveCaret(fresh ? 0 : caret + 1, shift);
			break;
		case B_HOME:
			MoveCaret(0, shift);
			break;
		case B_END:
			MoveCaret(count - 1, shift);
			break;
		case B_PAGE_UP:
			MoveCaret(fresh ? 0 : caret - VisibleRows(), shift);
			break;
		case B_PAGE_DOWN:
			MoveCaret(fresh ? 0 : caret + VisibleRows(), shift);
			break;
		case B_ENTER:
			if (CurrentSelection(0) >= 0)
				Invoke();
			break;
		default:
			if (command && (bytes[0] == 'a' || bytes[0] == 'A')
				&& fType == B_MULTIPLE_SELECTION_LIST && count > 0) {
				// Caret and anchor stay where they were, so the next arrow key continues from the
				// old row.
				if (SelectOnly(0, count - 1))
					NotifySelection();
				break;
			}
			BView::KeyDown(bytes, numBytes);
			break;
	}
}

void BListView::MakeFocus(bool focus)
{
	// The window takes the focus away before it tells the view, so losing
	// it is never skipped.
	if (focus && IsFocus())
		return;
	BView::MakeFocus(focus);
	// The scroll view around the list shows the focus in its border.
	if (fScrollView != nullptr)
		fScrollView->Invalidate();
}

void BListView::WindowActivated(bool active)
{
	BView::WindowActivated(active);
	if (IsFocus() && fScrollView != nullptr)
		fScrollView->Invalidate();
}

void BListView::FrameResized(float width, float height)
{
	BView::FrameResized(width, height);
	UpdateScrollBar();
	ClampScroll();
}

// Every scroll of the list passes through this clamp, which also rounds to whole pixels and drops
// any horizontal offset.
void BListView::ScrollTo(BPoint where)
{
	BRect bounds = Bounds();
	float max = std::max(0.0f, fItems.TotalHeight() - (bounds.Height() + 1));
	where.y = std::clamp(std::round(where.y), 0.0f, max);
	where.x = 0;
	// The pending redraw was noted for the old position; rows changed from now on have to
	// invalidate the newly shown area themselves.
	fWaitsForDraw = false;
	BView::ScrollTo(where);
	if (fScrollView != nullptr) {
		if (BScrollBar* bar = fScrollView->ScrollBar(B_VERTICAL))
			bar->SetValue(where.y);
	}
}

void BListView::TargetedByScrollView(BScrollView* scrollView)
{
	BView::TargetedByScrollView(scrollView);
	fScrollView = scrollView;
	UpdateScrollBar();
}

void BListView::MessageReceived(BMessage* message)
{
	if (message->what == B_MOUSE_WHEEL_CHANGED) {
		float delta = 0;
		if (message->FindFloat("be:wheel_delta_y", &delta) == B_OK && delta != 0) {
			float row = CountItems() > 0 ? fItems.HeightAt(0) : 16;
			// One notch with rows of 16 moves 48 pixels; ScrollTo stops it at the ends. Wheel
			// messages go no further than this view, even with no vertical movement.
			ScrollTo(BPoint(0, Bounds().top + delta * kWheelRows * row));
		}
		return;
	}
	BView::MessageReceived(message);
}

// Either pointer may be null. The height follows the convention that a size is one less than its
// pixels: ten rows of 16 give 159.
void BListView::GetPreferredSize(float* width, float* height)
{
	if (width != nullptr)
		*width = Bounds().Width();
	if (height != nullptr)
		*height = std::max(0.0f, fItems.TotalHeight() - 1);
}
