#pragma once
// A list of menu items. In radio mode exactly one item stays marked once
// the user has picked one; with label-from-marked the field that shows the
// menu shows the marked item's label.
//
// A menu shown on screen (by a BMenuField) is drawn in a window of its own;
// the menu that the program holds is never touched by that window's thread.

#include <functional>
#include <vector>

#include "Messenger.h"
#include "View.h"

class BMenuField;
class BMenuItem;

enum menu_layout : uint32 {
	B_ITEMS_IN_ROW = 0,
	B_ITEMS_IN_COLUMN = 1,
	B_ITEMS_IN_MATRIX = 2,
};

class BMenu : public BView {
public:
	explicit BMenu(const char* name, menu_layout layout = B_ITEMS_IN_COLUMN);
	// Deletes the items.
	~BMenu() override;

	// Takes ownership of the item. False for a null item, an item already in
	// a menu, or an index out of range.
	virtual bool AddItem(BMenuItem* item);
	virtual bool AddItem(BMenuItem* item, int32 index);
	// The item leaves the menu and belongs to the caller again.
	BMenuItem* RemoveItem(int32 index);
	bool RemoveItem(BMenuItem* item);
	BMenuItem* ItemAt(int32 index) const;
	int32 CountItems() const { return int32(fItems.size()); }
	int32 IndexOf(const BMenuItem* item) const;
	BMenuItem* FindItem(const char* label) const;
	BMenuItem* FindMarked() const;

	virtual void SetRadioMode(bool radio);
	bool IsRadioMode() const { return fRadioMode; }
	virtual void SetLabelFromMarked(bool labelFromMarked);
	bool IsLabelFromMarked() const { return fLabelFromMarked; }
	menu_layout Layout() const { return fLayout; }
	// Sets the target of every item.
	virtual status_t SetTargetForItems(BHandler* handler);
	virtual status_t SetTargetForItems(BMessenger messenger);
	void SetEnabled(bool enabled);
	bool IsEnabled() const { return fEnabled; }

	// The field showing this menu, if any.
	BMenuField* Supermenu() const { return fField; }

	// Shown on screen: the size of one row and of the whole menu.
	float ItemHeight();
	void GetPreferredSize(float* width, float* height) override;

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragged) override;
	void MouseUp(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void AttachedToWindow() override;

	// For the window that shows a copy of the menu: which row is lit, and
	// whom to tell about the row the user chose (-1: none, closed).
	void SetHighlight(int32 index);
	int32 Highlight() const { return fHighlight; }
	void SetChooser(std::function<void(int32)> chooser) { fChooser = std::move(chooser); }
	// The row under a point (the menu's coordinates), -1 for none.
	int32 RowUnder(BPoint where) { return RowAt(where); }
	// Chooses the row if it can be chosen; false otherwise.
	bool ChooseRow(int32 index);

private:
	friend class BMenuItem;
	friend class BMenuField;

	void ItemMarked(BMenuItem* item);
	void ItemChanged(BMenuItem* item);
	BMessenger DefaultTarget() const;
	int32 RowAt(BPoint where);
	BRect RowFrame(int32 index);
	void Choose(int32 index);
	int32 NextEnabled(int32 from, int32 step);

	std::vector<BMenuItem*> fItems;
	menu_layout fLayout;
	bool fRadioMode = false;
	bool fLabelFromMarked = false;
	bool fEnabled = true;
	BMenuField* fField = nullptr;
	int32 fHighlight = -1;
	bool fPressedInside = false;
	std::function<void(int32)> fChooser;
};
