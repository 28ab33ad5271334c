/*
 * Keeps a list of file names in step with four stored values: each setter changes one and calls
 * MakeList, which empties the list and fills it again. BListView does not delete its items, so
 * RemoveAllItem frees them, both before a refill and on destruction.
 */
#include "FileNameListView.h"

#include <MessageCodes.h>
#include <OutputName.h>
#include <StringItem.h>
#include <Window.h>

FileNameListView::FileNameListView(BRect frame, const char* name)
	: BListView(frame, name, B_MULTIPLE_SELECTION_LIST, B_FOLLOW_ALL,
		  B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE)
{
}

FileNameListView::~FileNameListView()
{
	RemoveAllItem();
}

void FileNameListView::SetPrefix(const char* prefix)
{
	fPrefix.SetTo(prefix);
	MakeList();
}

void FileNameListView::SetSuffix(const char* suffix)
{
	fSuffix.SetTo(suffix);
	MakeList();
}

void FileNameListView::SetInitialNumber(int32 number)
{
	fInitialNumber = number;
	MakeList();
}

void FileNameListView::SetTotalNumber(int32 total)
{
	fTotalNumber = total >= 1 ? total : 0;
	MakeList();
}

void FileNameListView::MakeList()
{
	RemoveAllItem();
	for (int32 i = 0; i < fTotalNumber; i++) {
		BString text;
		OutputName::Append(&text, fPrefix.String(), fInitialNumber, i, fSuffix.String());
		auto* item = new BStringItem(text.String(), 0, true);
		if (!AddItem(item)) {
			// Out of memory: a shorter list, every line still true to its
			// frame, rather than a line without its name.
			delete item;
			break;
		}
	}
}

void FileNameListView::RemoveAllItem()
{
	// Removing index 0 moves the rest up, until an empty list returns null. The cast selects the
	// overload by index, since a plain 0 could also mean a null item pointer.
	while (BListItem* item = RemoveItem(int32(0)))
		delete item;
}

void FileNameListView::SelectionChanged()
{
	if (BWindow* window = Window())
		window->PostMessage(FILE_LIST_SELECTION_CHANGED);
	BListView::SelectionChanged();
}
