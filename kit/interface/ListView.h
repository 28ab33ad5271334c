#pragma once
// A scrolling list of rows (BListItem) from which the user selects one row,
// or any number of rows, with the mouse and the keyboard. The list does not
// own its items. SelectionChanged is called once for every change of the
// selection, whether the user or the program made it.
//
// Built for long lists (one row per frame of a movie): adding and removing
// rows at either end takes constant time, the selection is walked in one
// pass, and drawing touches only the visible rows.

#include "Font.h"
#include "Invoker.h"
#include "ListItemStore.h"
#include "View.h"

class BListItem;
class BScrollBar;

enum list_view_type : uint32 {
	B_SINGLE_SELECTION_LIST = 0,
	B_MULTIPLE_SELECTION_LIST = 1,
};

class BListView : public BView, public BInvoker {
public:
	BListView(BRect frame, const char* name, list_view_type type = B_SINGLE_SELECTION_LIST,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE);
	~BListView() override;

	// Items. AddItem fails (false) for a null item or an index out of range.
	virtual bool AddItem(BListItem* item);
	virtual bool AddItem(BListItem* item, int32 index);
	// Removing a row does not call SelectionChanged: the rows that stay
	// keep their state. The item is not deleted.
	virtual BListItem* RemoveItem(int32 index);
	virtual bool RemoveItem(BListItem* item);
	virtual void MakeEmpty();
	BListItem* ItemAt(int32 index) const { return fItems.ItemAt(index); }
	BListItem* FirstItem() const { return ItemAt(0); }
	BListItem* LastItem() const { return ItemAt(CountItems() - 1); }
	int32 IndexOf(const BListItem* item) const { return fItems.IndexOf(item); }
	// The row under a point in the list's coordinates, -1 for none.
	int32 IndexOf(BPoint point) const;
	int32 CountItems() const { return fItems.CountItems(); }
	bool IsEmpty() const { return CountItems() == 0; }

	// Selection. With extend the row joins the selection (of a multiple
	// selection list); without it, it becomes the only selected row.
	void Select(int32 index, bool extend = false);
	void Select(int32 from, int32 to, bool extend = false);
	bool IsItemSelected(int32 index) const { return fItems.IsSelected(index); }
	// The index of the n-th selected row, counted from 0 in index order;
	// negative past the last one.
	int32 CurrentSelection(int32 n = 0) const;
	void Deselect(int32 index);
	void DeselectAll();
	// Deselects every row outside from..to.
	void DeselectExcept(int32 from, int32 to);
	virtual void SelectionChanged();

	list_view_type ListType() const { return fType; }
	virtual void SetListType(list_view_type type);

	// Sent (through the invoker) on a double click or Enter.
	void SetInvocationMessage(BMessage* message) { SetMessage(message); }
	BMessage* InvocationMessage() const { return Message(); }
	// Sent, besides SelectionChanged, on every change of the selection.
	void SetSelectionMessage(BMessage* message);
	BMessage* SelectionMessage() const { return fSelectionMessage; }

	BRect ItemFrame(int32 index);
	void InvalidateItem(int32 index);
	void ScrollToSelection();
	void ScrollToItem(int32 index);

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragged) override;
	void MouseUp(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void MakeFocus(bool focus = true) override;
	void WindowActivated(bool active) override;
	void FrameResized(float width, float height) override;
	void ScrollTo(BPoint where) override;
	using BView::ScrollTo;
	void TargetedByScrollView(BScrollView* scrollView) override;
	void MessageReceived(BMessage* message) override;
	void SetFont(const BFont* font, uint32 mask = B_FONT_ALL) override;
	void GetPreferredSize(float* width, float* height) override;

private:
	void NotifySelection();
	// Makes from..to (in either order) the whole selection; true if that
	// changed anything.
	bool SelectOnly(int32 from, int32 to);
	bool SelectRangeAdding(int32 from, int32 to);
	void InvalidateSelectionSpan();
	void InvalidateRows(BRect rect);
	void UpdateScrollBar();
	void ClampScroll();
	void MoveCaret(int32 index, bool extend);
	int32 VisibleRows();
	void UpdateItem(BListItem* item);

	mutable ListItemStore fItems;
	list_view_type fType;
	BMessage* fSelectionMessage = nullptr;
	BScrollView* fScrollView = nullptr;
	BFont fItemFont;
	// The row the keyboard moves from, and the fixed end of a Shift range.
	int32 fCaret = -1;
	int32 fAnchor = -1;
	bool fTracking = false;
	bool fTrackToggles = false;
	// The whole of the view is invalidated and not yet drawn.
	bool fWaitsForDraw = false;
};
