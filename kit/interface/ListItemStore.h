#pragma once
// The rows of a BListView and which of them are selected, kept so that a list
// of a few hundred thousand rows stays quick: rows are added and removed at
// either end in constant time, the selection is counted and bounded so that
// asking for the first or the n-th selected row does not rescan the list,
// and rows of one height (the usual case) are placed by arithmetic.
//
// The store does not own its items and never calls SelectionChanged: it
// tells its caller what changed and lets the list report it.

#include <deque>
#include <vector>

#include "SupportDefs.h"

class BListItem;

class ListItemStore {
public:
	ListItemStore() = default;
	ListItemStore(const ListItemStore&) = delete;
	ListItemStore& operator=(const ListItemStore&) = delete;

	int32 CountItems() const { return int32(fEntries.size()); }
	BListItem* ItemAt(int32 index) const;
	// Linear; the list is not indexed by item.
	int32 IndexOf(const BListItem* item) const;

	// False when the index is out of range or memory ran out; the item is
	// then not in the store. Items join unselected.
	bool AddItem(BListItem* item, int32 index);
	// Null for an index out of range. The item leaves deselected.
	BListItem* RemoveItem(int32 index, bool* wasSelected = nullptr);
	// Forgets every item (deselecting it) without deleting any.
	void MakeEmpty();

	// Selection. Select and Deselect return whether the row changed.
	bool IsSelected(int32 index) const;
	bool Select(int32 index);
	bool Deselect(int32 index);
	// Deselects every row, except the row keep when it is a valid index;
	// returns how many rows were deselected.
	int32 DeselectAll(int32 keep = -1);
	int32 CountSelected() const { return fSelectedCount; }
	// The index of the n-th selected row in index order, counted from 0;
	// -1 past the last one. Walking n = 0, 1, 2, ... costs one pass in all.
	int32 NthSelected(int32 n);
	int32 FirstSelected();
	int32 LastSelected();

	// Geometry. Heights are taken from the items when they are added and
	// again by RefreshHeights (after the items were updated for a font).
	void RefreshHeights();
	float HeightAt(int32 index) const;
	// The top of row index; CountItems() gives the bottom of the last row + 1.
	float TopOf(int32 index);
	// The row that covers y, or -1 when y lies above or below every row.
	int32 IndexAt(float y);
	float TotalHeight();

private:
	struct Entry {
		BListItem* item;
		float height;
	};

	void NoteHeightAdded(float height);
	void NoteHeightRemoved(float height);
	bool UniformHeights() const { return fOddHeights == 0; }
	void BuildTops();
	void SetSelectedFlag(int32 index, bool selected);

	std::deque<Entry> fEntries;

	// Selected rows: how many, and bounds that enclose them (fFirst is at or
	// below the first selected row, fLast at or above the last one; both are
	// narrowed when asked for). fCursor remembers the last answer of
	// NthSelected so that a walk goes on from there.
	int32 fSelectedCount = 0;
	int32 fFirst = 0;
	int32 fLast = -1;
	int32 fCursorN = -1;
	int32 fCursorIndex = -1;

	// Rows of the common height need no table; rows of other heights (rare)
	// switch to a table of tops, built when next needed.
	float fCommonHeight = 0;
	int32 fOddHeights = 0;
	std::vector<double> fTops;
	bool fTopsValid = false;
};
