#pragma once
// One row of a BListView. The list owns the row's selection state; an item
// knows how tall it is and how to draw itself into the list's frame for it.

#include "Rect.h"
#include "SupportDefs.h"

class BFont;
class BView;

class BListItem {
public:
	explicit BListItem(uint32 outlineLevel = 0, bool expanded = true);
	virtual ~BListItem();

	BListItem(const BListItem&) = delete;
	BListItem& operator=(const BListItem&) = delete;

	float Height() const { return fHeight; }
	float Width() const { return fWidth; }
	void SetHeight(float height) { fHeight = height; }
	void SetWidth(float width) { fWidth = width; }

	// Changed only through the list (Select, Deselect, clicks and keys), so
	// that the list's account of its selection stays true.
	bool IsSelected() const { return fSelected; }

	bool IsEnabled() const { return fEnabled; }
	virtual void SetEnabled(bool enabled) { fEnabled = enabled; }

	uint32 OutlineLevel() const { return fOutlineLevel; }
	bool IsExpanded() const { return fExpanded; }
	void SetExpanded(bool expanded) { fExpanded = expanded; }

	// Draws the item into frame, in the owner's coordinates. With complete
	// false the owner has not painted the background behind the item.
	virtual void DrawItem(BView* owner, BRect frame, bool complete = false) = 0;
	// Called when the item joins a list in a window, and when the list's
	// font changes: the item sets its height (and width) for that font.
	virtual void Update(BView* owner, const BFont* font);

private:
	friend class ListItemStore;

	float fHeight = 0;
	float fWidth = 0;
	uint32 fOutlineLevel;
	bool fExpanded;
	bool fEnabled = true;
	bool fSelected = false;
};
