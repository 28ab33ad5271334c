/*
 * Keeps the rows of a list with their rounded heights and selection, and answers which row is
 * selected and where a row lies. Selection lives in each item's flag, backed by a count, by bounds
 * fFirst and fLast that enclose the selected rows, and by a cursor remembering one selected row
 * and its rank. Positions come from a multiplication while heights are uniform, otherwise from a
 * table of tops built on demand. Changes to rows or heights invalidate that table.
 */
#include "ListItemStore.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "ListItem.h"

BListItem* ListItemStore::ItemAt(int32 index) const
{
	if (index < 0 || index >= CountItems())
		return nullptr;
	return fEntries[size_t(index)].item;
}

int32 ListItemStore::IndexOf(const BListItem* item) const
{
	if (item == nullptr)
		return -1;
	for (size_t i = 0; i < fEntries.size(); i++) {
		if (fEntries[i].item == item)
			return int32(i);
	}
	return -1;
}

// Takes an index from 0 to the count, the count meaning append. The height is stored rounded up
// and not below zero; a later change to the item's own height counts after RefreshHeights.
bool ListItemStore::AddItem(BListItem* item, int32 index)
{
	int32 count = CountItems();
	if (item == nullptr || index < 0 || index > count || count == INT32_MAX)
		return false;
	Entry entry{item, std::max(0.0f, std::ceil(item->Height()))};
	try {
		if (index == count)
			fEntries.push_back(entry);
		else if (index == 0)
			fEntries.push_front(entry);
		else
			fEntries.insert(fEntries.begin() + index, entry);
	} catch (const std::bad_alloc&) {
		return false;
	}
	// After the insertion, so a failed one leaves the item untouched. Rows join unselected, which
	// keeps fSelectedCount true.
	item->fSelected = false;
	NoteHeightAdded(entry.height);

	// Everything at or after index moved up by one.
	if (fSelectedCount > 0) {
		if (fFirst >= index)
			fFirst++;
		if (fLast >= index)
			fLast++;
		if (fCursorIndex >= index)
			fCursorIndex++;
	}
	return true;
}

// Hands the item back without deleting it, or null for a bad index.
BListItem* ListItemStore::RemoveItem(int32 index, bool* wasSelected)
{
	if (wasSelected != nullptr)
		*wasSelected = false;
	if (index < 0 || index >= CountItems())
		return nullptr;
	// Deselected first, while index still names this row, so the count, bounds and cursor are
	// settled before rows shift. The cursor cannot be on this row afterwards.
	bool selected = Deselect(index);
	if (wasSelected != nullptr)
		*wasSelected = selected;

	Entry entry = fEntries[size_t(index)];
	if (index == 0)
		fEntries.pop_front();
	else if (index == CountItems() - 1)
		fEntries.pop_back();
	else
		fEntries.erase(fEntries.begin() + index);
	NoteHeightRemoved(entry.height);

	if (fSelectedCount > 0) {
		// fFirst == index stays: the first selected row was above index and
		// is now at index or above it.
		if (fFirst > index)
			fFirst--;
		if (fLast >= index)
			fLast--;
		if (fCursorIndex > index)
			fCursorIndex--;
	}
	return entry.item;
}

void ListItemStore::MakeEmpty()
{
	// The items outlive their stay here, so their flags are cleared before the entries go.
	for (Entry& entry : fEntries)
		entry.item->fSelected = false;
	fEntries.clear();
	fSelectedCount = 0;
	fFirst = 0;
	fLast = -1;
	fCursorN = fCursorIndex = -1;
	fCommonHeight = 0;
	fOddHeights = 0;
	fTops.clear();
	fTopsValid = false;
}

bool ListItemStore::IsSelected(int32 index) const
{
	BListItem* item = ItemAt(index);
	return item != nullptr && item->fSelected;
}

// True when the row's state changed; a bad index or an already selected row gives false.
bool ListItemStore::Select(int32 index)
{
	BListItem* item = ItemAt(index);
	if (item == nullptr || item->fSelected)
		return false;
	item->fSelected = true;
	// The first selection sets exact bounds and puts the cursor on it with rank 0.
	if (fSelectedCount == 0) {
		fFirst = fLast = index;
		fCursorN = 0;
		fCursorIndex = index;
	} else {
		fFirst = std::min(fFirst, index);
		fLast = std::max(fLast, index);
		// A row selected before the remembered one pushes it one further.
		if (fCursorN >= 0 && index < fCursorIndex)
			fCursorN++;
	}
	fSelectedCount++;
	return true;
}

bool ListItemStore::Deselect(int32 index)
{
	BListItem* item = ItemAt(index);
	if (item == nullptr || !item->fSelected)
		return false;
	item->fSelected = false;
	fSelectedCount--;
	if (fSelectedCount == 0) {
		fFirst = 0;
		fLast = -1;
		fCursorN = fCursorIndex = -1;
		return true;
	}
	// Each bound moves by one row at most, so it may rest on an unselected row. It still encloses
	// the selection, and FirstSelected and LastSelected tighten it when asked.
	if (index == fFirst)
		fFirst++;
	if (index == fLast)
		fLast--;
	if (fCursorN >= 0) {
		// The remembered row is no longer selected, so the cursor is dropped; a row before it just
		// lowers its rank.
		if (index == fCursorIndex)
			fCursorN = fCursorIndex = -1;
		else if (index < fCursorIndex)
			fCursorN--;
	}
	return true;
}

// Clears every selected row but keep and returns how many it cleared. A keep that is out of range
// or unselected, such as -1, clears them all.
int32 ListItemStore::DeselectAll(int32 keep)
{
	if (fSelectedCount == 0)
		return 0;
	bool keepSelected = IsSelected(keep);
	int32 removed = 0;
	int32 toRemove = fSelectedCount - (keepSelected ? 1 : 0);
	// Stops once the last row to clear is done, without walking the rest of the range.
	for (int32 i = fFirst; i <= fLast && removed < toRemove; i++) {
		Entry& entry = fEntries[size_t(i)];
		if (entry.item->fSelected && i != keep) {
			entry.item->fSelected = false;
			removed++;
		}
	}
	fSelectedCount -= removed;
	if (keepSelected) {
		fFirst = fLast = keep;
		fCursorN = 0;
		fCursorIndex = keep;
	} else {
		fFirst = 0;
		fLast = -1;
		fCursorN = fCursorIndex = -1;
	}
	return removed;
}

int32 ListItemStore::FirstSelected()
{
	if (fSelectedCount == 0)
		return -1;
	// Ends without a range check because a selected row exists at or after fFirst. The tightened
	// bound is kept for the next call.
	while (!fEntries[size_t(fFirst)].item->fSelected)
		fFirst++;
	return fFirst;
}

int32 ListItemStore::LastSelected()
{
	if (fSelectedCount == 0)
		return -1;
	while (!fEntries[size_t(fLast)].item->fSelected)
		fLast--;
	return fLast;
}

// The row of the n-th selection, counted from 0, or -1. Walking on from the cursor makes a loop
// over n = 0, 1, 2... pass over the rows about once instead of restarting each time.
int32 ListItemStore::NthSelected(int32 n)
{
	if (n < 0 || n >= fSelectedCount)
		return -1;
	if (n == 0)
		return FirstSelected();
	if (n == fSelectedCount - 1)
		return LastSelected();

	int32 index;
	int32 at;
	if (fCursorN >= 0 && fCursorN <= n) {
		index = fCursorIndex;
		// With the cursor at rank 10, n = 8 walks back 2 steps of rank, while n = 3 starts again
		// from the first.
		at = fCursorN;
	} else if (fCursorN > n && fCursorN - n < n) {
		// Closer to the remembered row than to the start: walk back.
		index = fCursorIndex;
		at = fCursorN;
		while (at > n) {
			index--;
			if (fEntries[size_t(index)].item->fSelected)
				at--;
		}
		fCursorN = at;
		fCursorIndex = index;
		return index;
	} else {
		index = FirstSelected();
		at = 0;
	}
	while (at < n) {
		index++;
		if (fEntries[size_t(index)].item->fSelected)
			at++;
	}
	fCursorN = at;
	fCursorIndex = index;
	return index;
}

// Called after the insertion, so a size of 1 means the list was empty and this row sets the common
// height. Rows of 16, 16 and 20 give a common height of 16 and one odd row.
void ListItemStore::NoteHeightAdded(float height)
{
	fTopsValid = false;
	if (fEntries.size() == 1 && fOddHeights == 0)
		fCommonHeight = height;
	else if (height != fCommonHeight)
		fOddHeights++;
}

void ListItemStore::NoteHeightRemoved(float height)
{
	fTopsValid = false;
	// Compared with the same common height as on adding, which stays put even when the row that
	// set it leaves, so the count balances.
	if (height != fCommonHeight)
		fOddHeights--;
	if (fEntries.empty()) {
		fOddHeights = 0;
		fCommonHeight = 0;
	}
}

// Reads all heights again from the items and takes the first row's as the common one.
void ListItemStore::RefreshHeights()
{
	fTopsValid = false;
	fOddHeights = 0;
	fCommonHeight = 0;
	for (size_t i = 0; i < fEntries.size(); i++) {
		Entry& entry = fEntries[i];
		entry.height = std::max(0.0f, std::ceil(entry.item->Height()));
		if (i == 0)
			fCommonHeight = entry.height;
		else if (entry.height != fCommonHeight)
			fOddHeights++;
	}
}

float ListItemStore::HeightAt(int32 index) const
{
	if (index < 0 || index >= CountItems())
		return 0;
	return fEntries[size_t(index)].height;
}

void ListItemStore::BuildTops()
{
	if (fTopsValid)
		return;
	// A failed allocation leaves the table empty and is retried next time;
	// TopOf then falls back to the common height.
	try {
		// One entry more than there are rows: the last holds the total height, which TopOf(count)
		// returns and IndexAt uses as the end.
		fTops.resize(fEntries.size() + 1);
	} catch (const std::bad_alloc&) {
		fTops.clear();
		return;
	}
	// Summed in double, so long lists lose less precision than a float sum would.
	double top = 0;
	for (size_t i = 0; i < fEntries.size(); i++) {
		fTops[i] = top;
		top += fEntries[i].height;
	}
	fTops[fEntries.size()] = top;
	fTopsValid = true;
}

float ListItemStore::TopOf(int32 index)
{
	// Indexes out of range are clamped: negative ones give 0, those past the end the total height.
	index = std::clamp(index, int32(0), CountItems());
	if (!UniformHeights()) {
		BuildTops();
		if (fTopsValid)
			return float(fTops[size_t(index)]);
	}
	return float(double(index) * fCommonHeight);
}

float ListItemStore::TotalHeight()
{
	return TopOf(CountItems());
}

// The row that covers y, or -1 above the first row or below the last.
int32 ListItemStore::IndexAt(float y)
{
	int32 count = CountItems();
	if (count == 0 || y < 0)
		return -1;
	if (!UniformHeights()) {
		BuildTops();
		if (fTopsValid) {
			// The last top not above y.
			auto it = std::upper_bound(fTops.begin(), fTops.end(), double(y));
			// Heights 10 and 20 give tops 0, 10, 30: y = 10 finds row 1, and y = 30 gives 2, the
			// count, so -1.
			int32 index = int32(it - fTops.begin()) - 1;
			return index < count ? index : -1;
		}
	}
	// Rows without height cover no point, and this also avoids dividing by zero.
	if (fCommonHeight <= 0)
		return -1;
	double index = std::floor(double(y) / fCommonHeight);
	// Compared as double before the cast, since a huge y could exceed int32.
	return index < count ? int32(index) : -1;
}
