#pragma once
// A modal window with a message, an icon and up to three buttons. Go()
// shows it and blocks the calling thread until a button is pressed; the
// alert then deletes itself and Go returns the button's index. A window
// whose thread calls Go stays on screen (the display server keeps its
// picture) while input to the application's other windows is refused.
// The alert is a dialog of the window that raised it, shown over it.

#include "Window.h"

class BButton;
class BInvoker;
class BTextView;
class AlertView;

enum alert_type : uint32 {
	B_EMPTY_ALERT = 0,
	B_INFO_ALERT = 1,
	B_IDEA_ALERT = 2,
	B_WARNING_ALERT = 3,
	B_STOP_ALERT = 4,
};

enum button_width : uint32 {
	B_WIDTH_AS_USUAL = 0,
	B_WIDTH_FROM_WIDEST = 1,
	B_WIDTH_FROM_LABEL = 2,
};

class BAlert : public BWindow {
public:
	BAlert(const char* title, const char* text, const char* button0,
		const char* button1 = nullptr, const char* button2 = nullptr,
		button_width width = B_WIDTH_AS_USUAL, alert_type type = B_INFO_ALERT);
	~BAlert() override;

	// Blocks until a button is pressed; the alert is gone when it returns.
	int32 Go();
	// Returns at once; the invoker's message, with "which" (int32) set to the
	// button's index, is sent when a button is pressed. The invoker is
	// deleted with the alert.
	status_t Go(BInvoker* invoker);

	BButton* ButtonAt(int32 index) const;
	int32 CountButtons() const { return fButtonCount; }
	BTextView* TextView() const;
	alert_type Type() const { return fType; }
	// A key that presses the button (Escape, say).
	void SetShortcut(int32 index, char key);

	void MessageReceived(BMessage* message) override;
	void DispatchMessage(BMessage* message, BHandler* handler) override;
	bool QuitRequested() override;

private:
	struct Waiter;

	void Layout(const char* text, const char* const labels[3], button_width width);
	// Makes the alert a dialog of the window that raised it (the one whose
	// thread calls Go, else the active one), over the middle of it.
	void PlaceOverCaller();
	void Pressed(int32 index);

	AlertView* fView = nullptr;
	BTextView* fText = nullptr;
	BButton* fButtons[3] = {nullptr, nullptr, nullptr};
	char fShortcuts[3] = {0, 0, 0};
	int32 fButtonCount = 0;
	alert_type fType;
	std::shared_ptr<Waiter> fWaiter;
	BInvoker* fInvoker = nullptr;
	bool fDone = false;
};
