#pragma once
// A list row that shows one line of text.

#include "ListItem.h"
#include "String.h"

class BStringItem : public BListItem {
public:
	explicit BStringItem(const char* text, uint32 outlineLevel = 0, bool expanded = true);
	~BStringItem() override;

	virtual void SetText(const char* text);
	const char* Text() const { return fText.String(); }

	void DrawItem(BView* owner, BRect frame, bool complete = false) override;
	// One line of the font with a little room; the width is the owner's,
	// so that adding many rows measures no text.
	void Update(BView* owner, const BFont* font) override;

private:
	BString fText;
	float fBaseline = 0;
};
