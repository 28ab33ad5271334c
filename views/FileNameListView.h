#pragma once
// The list of output file names: one line per frame of the movie, line i
// named by the prefix, the initial number plus i, and the suffix. Every
// setter makes the whole list again (and with it clears the selection);
// every change of the selection is posted to the window as
// FILE_LIST_SELECTION_CHANGED. Line i stands for frame i whatever number
// its name carries.

#include <ListView.h>
#include <String.h>

class FileNameListView : public BListView {
public:
	FileNameListView(BRect frame, const char* name);
	~FileNameListView() override;

	void SetPrefix(const char* prefix);
	void SetSuffix(const char* suffix);
	void SetInitialNumber(int32 number);
	// Below 1 the list is empty.
	void SetTotalNumber(int32 total);

	void MakeList();
	void RemoveAllItem();

	void SelectionChanged() override;

private:
	BString fPrefix;
	BString fSuffix;
	int32 fInitialNumber = 0;
	int32 fTotalNumber = 0;
};
