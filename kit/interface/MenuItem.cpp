/*
 * Keeps one entry's label, mark and enabled state, tells the owning menu about changes to them,
 * and sends the entry's message when invoked.
 */
#include "MenuItem.h"

#include "Menu.h"
#include "Message.h"
#include "OS.h"

BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers)
	: BInvoker(message, nullptr),
	  fLabel(label != nullptr ? label : ""),
	  fShortcut(shortcut),
	  fModifiers(modifiers)
{
}

BMenuItem::~BMenuItem()
{
	// Leaves the menu first, so that it keeps no pointer to a deleted item.
	if (fMenu != nullptr)
		fMenu->RemoveItem(this);
}

void BMenuItem::SetLabel(const char* label)
{
	fLabel = label != nullptr ? label : "";
	if (fMenu != nullptr)
		fMenu->ItemChanged(this);
}

void BMenuItem::SetMarked(bool marked)
{
	if (marked == fMarked)
		return;
	// The menu hears of the new mark while this item still reads as unmarked, so the mark it finds
	// then is the old one.
	if (marked && fMenu != nullptr)
		fMenu->ItemMarked(this);
	fMarked = marked;
	if (fMenu != nullptr)
		fMenu->ItemChanged(this);
}

void BMenuItem::SetEnabled(bool enabled)
{
	if (enabled == fEnabled)
		return;
	fEnabled = enabled;
	if (fMenu != nullptr)
		fMenu->ItemChanged(this);
}

char BMenuItem::Shortcut(uint32* modifiers) const
{
	if (modifiers != nullptr)
		*modifiers = fModifiers;
	return fShortcut;
}

status_t BMenuItem::Invoke(BMessage* message)
{
	if (message == nullptr)
		message = Message();
	if (message == nullptr)
		return B_BAD_VALUE;
	// Fields are added to a copy, or they would pile up in the stored message with each choice.
	BMessage copy(*message);
	copy.AddInt64("when", system_time());
	copy.AddPointer("source", this);
	copy.AddInt32("index", fMenu != nullptr ? fMenu->IndexOf(this) : -1);
	// Without a target of its own the item speaks to the window of the
	// field that shows its menu.
	if (!Messenger().IsValid() && fMenu != nullptr)
		return fMenu->DefaultTarget().SendMessage(&copy);
	return BInvoker::Invoke(&copy);
}
