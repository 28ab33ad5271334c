/*
 * Keeps an ordered list of items that the menu owns, draws them as rows of equal height, and turns
 * a click or key into a chosen index. RowFrame and RowAt convert between rows and points and must
 * agree with GetPreferredSize. Mouse and keyboard move fHighlight through SetHighlight, and a
 * choice leaves through Choose, which calls fChooser with the index, or with -1 for Escape.
 * Changes to the items pass through ItemChanged, which tells the attached field and redraws the
 * menu.
 */
#include "Menu.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ControlLook.h"
#include "InterfaceDefs.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "Window.h"

namespace {

// Labels start this far from the row's left edge; the check mark is drawn inside the margin, from
// 5 to 14.
constexpr float kMarkRoom = 20;
constexpr float kRightRoom = 14;

} // namespace

BMenu::BMenu(const char* name, menu_layout layout)
	: BView(BRect(0, 0, 20, 20), name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE),
	  fLayout(layout)
{
	SetViewColor(ControlLook::kMenuBackground);
	SetLowColor(ControlLook::kMenuBackground);
}

BMenu::~BMenu()
{
	for (BMenuItem* item : fItems) {
		// Detached first, so that the item no longer points to a menu while it is being destroyed.
		item->fMenu = nullptr;
		delete item;
	}
}

bool BMenu::AddItem(BMenuItem* item)
{
	return AddItem(item, CountItems());
}

// An item that already belongs to a menu is refused, since two menus would both delete it. On
// success the menu owns the item; on failure the caller still does.
bool BMenu::AddItem(BMenuItem* item, int32 index)
{
	if (item == nullptr || item->fMenu != nullptr || index < 0 || index > CountItems())
		return false;
	fItems.insert(fItems.begin() + index, item);
	item->fMenu = this;
	// In radio mode an item that arrives marked takes the mark from the one that had it.
	if (item->IsMarked())
		ItemMarked(item);
	ItemChanged(item);
	return true;
}

// Ownership passes to the caller, and the item may then be added to another menu.
BMenuItem* BMenu::RemoveItem(int32 index)
{
	if (index < 0 || index >= CountItems())
		return nullptr;
	BMenuItem* item = fItems[size_t(index)];
	fItems.erase(fItems.begin() + index);
	item->fMenu = nullptr;
	// KeyDown indexes the items with fHighlight, so it must not point past the last row.
	if (fHighlight >= CountItems())
		fHighlight = -1;
	ItemChanged(nullptr);
	return item;
}

// An item not in this menu has index -1, which the other version refuses, giving false.
bool BMenu::RemoveItem(BMenuItem* item)
{
	return RemoveItem(IndexOf(item)) != nullptr;
}

BMenuItem* BMenu::ItemAt(int32 index) const
{
	if (index < 0 || index >= CountItems())
		return nullptr;
	return fItems[size_t(index)];
}

int32 BMenu::IndexOf(const BMenuItem* item) const
{
	auto it = std::find(fItems.begin(), fItems.end(), item);
	return it == fItems.end() ? -1 : int32(it - fItems.begin());
}

BMenuItem* BMenu::FindItem(const char* label) const
{
	if (label == nullptr)
		return nullptr;
	for (BMenuItem* item : fItems) {
		if (strcmp(item->Label(), label) == 0)
			return item;
	}
	return nullptr;
}

BMenuItem* BMenu::FindMarked() const
{
	for (BMenuItem* item : fItems) {
		if (item->IsMarked())
			return item;
	}
	return nullptr;
}

void BMenu::SetRadioMode(bool radio)
{
	fRadioMode = radio;
	if (radio) {
		// Of several marked items the first stays marked.
		if (BMenuItem* marked = FindMarked())
			ItemMarked(marked);
	}
}

void BMenu::SetLabelFromMarked(bool labelFromMarked)
{
	fLabelFromMarked = labelFromMarked;
	ItemChanged(nullptr);
}

// Every item is tried even after a failure; the result is the last error met, or B_OK.
status_t BMenu::SetTargetForItems(BHandler* handler)
{
	status_t result = B_OK;
	for (BMenuItem* item : fItems) {
		status_t status = item->SetTarget(handler);
		if (status != B_OK)
			result = status;
	}
	return result;
}

status_t BMenu::SetTargetForItems(BMessenger messenger)
{
	for (BMenuItem* item : fItems)
		item->SetTarget(messenger);
	return B_OK;
}

void BMenu::SetEnabled(bool enabled)
{
	fEnabled = enabled;
	ItemChanged(nullptr);
}

// Radio mode allows one mark, so every other marked item loses its own. The flag is written
// directly, and each item that changed is reported.
void BMenu::ItemMarked(BMenuItem* item)
{
	if (!fRadioMode)
		return;
	for (BMenuItem* other : fItems) {
		if (other != item && other->fMarked) {
			other->fMarked = false;
			ItemChanged(other);
		}
	}
}

// The argument is not used: any change redraws the whole menu and lets the field update itself.
void BMenu::ItemChanged(BMenuItem*)
{
	if (fField != nullptr)
		fField->MenuChanged();
	if (Window() != nullptr)
		Invalidate();
}

// The window of the field the menu belongs to, or an unset messenger while there is none.
BMessenger BMenu::DefaultTarget() const
{
	if (fField != nullptr && fField->Window() != nullptr)
		return BMessenger(fField->Window());
	return BMessenger();
}

float BMenu::ItemHeight()
{
	return ControlLook::LineHeight(this) + 6;
}

void BMenu::GetPreferredSize(float* width, float* height)
{
	float widest = 0;
	for (BMenuItem* item : fItems)
		widest = std::max(widest, std::ceil(StringWidth(item->Label())));
	// The 2 is the one-pixel border on both sides, the -1 turns pixels into a view size. A widest
	// label of 60 gives 95; three rows of 20 give a height of 61.
	if (width != nullptr)
		*width = widest + kMarkRoom + kRightRoom + 2 - 1;
	if (height != nullptr)
		*height = CountItems() * ItemHeight() + 2 - 1;
}

// Rows sit inside the border and touch without overlapping: with a height of 20 and bounds at 0,
// row 0 spans 1 to 20 and row 1 spans 21 to 40.
BRect BMenu::RowFrame(int32 index)
{
	BRect bounds = Bounds();
	float h = ItemHeight();
	return BRect(bounds.left + 1, bounds.top + 1 + index * h, bounds.right - 1,
		bounds.top + index * h + h);
}

int32 BMenu::RowAt(BPoint where)
{
	if (!Bounds().Contains(where))
		return -1;
	float h = ItemHeight();
	// The inverse of RowFrame: with rows of 20, y 20 gives row 0 and y 21 row 1. The top border
	// gives -1 and the bottom border a row past the last, and both are rejected below.
	int32 row = int32(std::floor((where.y - Bounds().top - 1) / h));
	if (row < 0 || row >= CountItems())
		return -1;
	return row;
}

void BMenu::Draw(BRect)
{
	BRect bounds = Bounds();
	SetHighColor(ViewColor());
	FillRect(bounds);
	SetHighColor(ControlLook::kOutline);
	StrokeRect(bounds);
	ControlLook::DrawBevel(this, bounds.InsetByCopy(1, 1), ControlLook::kLight,
		ControlLook::kShadow);
	for (int32 i = 0; i < CountItems(); i++) {
		BMenuItem* item = fItems[size_t(i)];
		BRect row = RowFrame(i);
		bool lit = i == fHighlight && item->IsEnabled() && fEnabled;
		if (lit) {
			SetHighColor(ControlLook::kMenuSelected);
			FillRect(row.InsetByCopy(1, 0));
		}
		rgb_color text = item->IsEnabled() && fEnabled ? ControlLook::kText
												 : ControlLook::kDisabledText;
		if (item->IsMarked()) {
			// A check mark in the margin.
			SetHighColor(text);
			float cx = row.left + 5;
			float cy = std::floor((row.top + row.bottom) / 2);
			// Two passes one pixel apart make the stroke thicker: down 3 pixels to the right, then
			// up 6.
			for (int32 t = 0; t < 2; t++) {
				StrokeLine(BPoint(cx, cy + t), BPoint(cx + 3, cy + 3 + t));
				StrokeLine(BPoint(cx + 3, cy + 3 + t), BPoint(cx + 9, cy - 3 + t));
			}
		}
		SetHighColor(text);
		// Smoothed text edges blend with the low colour, so it has to match what lies behind the
		// label.
		SetLowColor(lit ? ControlLook::kMenuSelected : ViewColor());
		DrawString(item->Label(), BPoint(row.left + kMarkRoom, ControlLook::Baseline(this, row)));
	}
}

// An index out of range means no highlight. The old and the new row are redrawn, not the whole
// menu.
void BMenu::SetHighlight(int32 index)
{
	if (index < -1 || index >= CountItems())
		index = -1;
	if (index == fHighlight)
		return;
	if (fHighlight >= 0 && Window() != nullptr)
		Invalidate(RowFrame(fHighlight));
	fHighlight = index;
	if (fHighlight >= 0 && Window() != nullptr)
		Invalidate(RowFrame(fHighlight));
}

void BMenu::AttachedToWindow()
{
	BView::AttachedToWindow();
}

void BMenu::Choose(int32 index)
{
	if (fChooser)
		fChooser(index);
}

// Returns whether the row could be chosen: the menu and the item must both be enabled.
bool BMenu::ChooseRow(int32 index)
{
	if (!fEnabled || index < 0 || index >= CountItems() || !fItems[size_t(index)]->IsEnabled())
		return false;
	Choose(index);
	return true;
}

// The search starts one step beyond from, so -1 and CountItems() are valid starts for the first
// and last row. With row 2 disabled, going down from 1 gives 3. If no enabled row follows, the
// current highlight is returned and nothing moves.
int32 BMenu::NextEnabled(int32 from, int32 step)
{
	for (int32 i = from + step; i >= 0 && i < CountItems(); i += step) {
		if (fItems[size_t(i)]->IsEnabled())
			return i;
	}
	return fHighlight;
}

void BMenu::MouseDown(BPoint where)
{
	fPressedInside = true;
	SetHighlight(RowAt(where));
}

void BMenu::MouseMoved(BPoint where, uint32 transit, const BMessage* dragged)
{
	int32 row = RowAt(where);
	// On the border, inside the menu but on no row, the highlight stays; leaving the view clears
	// it.
	if (row >= 0 || transit == B_EXITED_VIEW)
		SetHighlight(row);
	BView::MouseMoved(where, transit, dragged);
}

void BMenu::MouseUp(BPoint where)
{
	// A release counts when its press also began in this menu.
	if (!fPressedInside)
		return;
	fPressedInside = false;
	int32 row = RowAt(where);
	if (row >= 0 && fItems[size_t(row)]->IsEnabled() && fEnabled)
		Choose(row);
}

void BMenu::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes != 1) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	switch (bytes[0]) {
		case B_UP_ARROW:
			// Without a highlight, Up enters from the bottom; Down needs no such case, as -1
			// already leads to row 0.
			SetHighlight(fHighlight < 0 ? NextEnabled(CountItems(), -1)
										: NextEnabled(fHighlight, -1));
			break;
		case B_DOWN_ARROW:
			SetHighlight(NextEnabled(fHighlight, 1));
			break;
		case B_HOME:
			SetHighlight(NextEnabled(-1, 1));
			break;
		case B_END:
			SetHighlight(NextEnabled(CountItems(), -1));
			break;
		case B_ENTER:
		case B_SPACE:
			if (fHighlight >= 0 && fItems[size_t(fHighlight)]->IsEnabled())
				Choose(fHighlight);
			break;
		case B_ESCAPE:
			Choose(-1);
			break;
		default:
			BView::KeyDown(bytes, numBytes);
	}
}
