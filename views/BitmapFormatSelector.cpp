/*
 * Offers the roster's picture formats in a pop-up menu. The constructor fills the menu before it
 * builds the menu field around it, and the mark kept by the menu is later read back as the choice.
 */
#include "BitmapFormatSelector.h"

#include <MenuField.h>
#include <Message.h>
#include <MessageCodes.h>
#include <OutputFormats.h>
#include <PopUpMenu.h>
#include <TranslatorRoster.h>

#include "TranslatorMenuItem.h"

BitmapFormatSelector::BitmapFormatSelector(BRect frame, const char* name, const char* label,
	const BTranslatorRoster* roster)
	: BView(frame, name, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW)
{
	BuildMenu(roster ? roster : BTranslatorRoster::Default());
	// The field takes over the menu and the view takes over the field, so the destructor has
	// nothing to delete.
	fMenuField = new BMenuField(Bounds(), "MenuField", label, fMenu, B_FOLLOW_LEFT | B_FOLLOW_TOP,
		B_WILL_DRAW | B_NAVIGABLE);
	AddChild(fMenuField);
}

BitmapFormatSelector::~BitmapFormatSelector() = default;

void BitmapFormatSelector::BuildMenu(const BTranslatorRoster* roster)
{
	// Radio mode keeps a single item marked, and the field shows the marked item's label.
	fMenu = new BPopUpMenu("FormatPopUpMenu", true, true, B_ITEMS_IN_COLUMN);
	// The same list cadrelle-split offers, so both write the same formats.
	for (const OutputFormat& format : OutputFormats::List(roster)) {
		auto* item = new TranslatorMenuItem(format.name.c_str(),
			new BMessage(SAVE_FILE_PANEL_FORMAT), format.translator, format.type);
		item->SetTarget(this, nullptr);
		if (!fMenu->AddItem(item))
			delete item;
	}
	if (BMenuItem* first = fMenu->ItemAt(0))
		first->SetMarked(true);
}

void BitmapFormatSelector::AttachedToWindow()
{
	BView::AttachedToWindow();
	if (BView* parent = Parent()) {
		SetViewColor(parent->ViewColor());
		SetLowColor(parent->ViewColor());
	}
}

TranslatorMenuItem* BitmapFormatSelector::GetCurrentMenuItem()
{
	// The cast holds because BuildMenu adds only TranslatorMenuItem objects.
	return static_cast<TranslatorMenuItem*>(fMenu->FindMarked());
}
