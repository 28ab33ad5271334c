#pragma once
// One entry of a menu: a label, a mark, and a message sent to the item's
// target when the user chooses it.

#include "Invoker.h"
#include "String.h"

class BMenu;

class BMenuItem : public BInvoker {
public:
	// Takes ownership of message (may be null).
	BMenuItem(const char* label, BMessage* message, char shortcut = 0, uint32 modifiers = 0);
	~BMenuItem() override;

	virtual void SetLabel(const char* label);
	const char* Label() const { return fLabel.String(); }
	// In a menu in radio mode, marking an item unmarks the one marked before.
	virtual void SetMarked(bool marked);
	bool IsMarked() const { return fMarked; }
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const { return fEnabled; }
	char Shortcut(uint32* modifiers = nullptr) const;

	BMenu* Menu() const { return fMenu; }

	// Sends a copy of the message with "when", "source" (this item) and
	// "index" (its place in its menu) added.
	status_t Invoke(BMessage* message = nullptr) override;

private:
	friend class BMenu;

	BString fLabel;
	BMenu* fMenu = nullptr;
	char fShortcut;
	uint32 fModifiers;
	bool fMarked = false;
	bool fEnabled = true;
};
