#pragma once
// A label and a pop-up menu: the field shows the marked item's label (or
// the menu's name) with a pop-up marker; a click, or Space, Enter or an
// arrow key while it has the focus, opens the menu in a window of its own
// over the field. Choosing an item marks it (in radio mode) and sends the
// item's message to its target.

#include "Messenger.h"
#include "String.h"
#include "View.h"

class BMenu;
class BMenuItem;

class BMenuField : public BView {
public:
	// Takes ownership of menu.
	BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	~BMenuField() override;

	BMenu* Menu() const { return fMenu; }
	void SetLabel(const char* label);
	const char* Label() const { return fLabel.String(); }
	void SetDivider(float divider);
	float Divider() const { return fDivider; }
	void SetEnabled(bool enabled);
	bool IsEnabled() const { return fEnabled; }
	// The text in the field: the marked item's label, or the menu's name.
	const char* FieldText() const;
	// Where the field's box lies, in its coordinates.
	BRect BoxFrame();
	bool IsMenuOpen() const { return fMenuOpen; }

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragged) override;
	void MouseUp(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void MakeFocus(bool focus = true) override;
	void WindowActivated(bool active) override;
	void MessageReceived(BMessage* message) override;
	void FrameResized(float width, float height) override;
	void GetPreferredSize(float* width, float* height) override;

private:
	friend class BMenu;

	void MenuChanged();
	bool OpenMenu();
	bigtime_t EventTime() const;
	void SendTrack(BPoint where, bool released, bigtime_t held = 0);

	BMenu* fMenu;
	BString fLabel;
	float fDivider = 0;
	bool fEnabled = true;
	bool fMenuOpen = false;
	BMessenger fMenuWindow;
	bool fTracking = false;
	bigtime_t fPressedWhen = 0;
};
