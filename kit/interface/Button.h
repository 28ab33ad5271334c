#pragma once
// A push button: pressing it (a click released over it, or Space or Enter
// while it has the focus) sends its message to its target.

#include "Control.h"

class BButton : public BControl {
public:
	BButton(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	~BButton() override;

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragged) override;
	void MouseUp(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;

	// Wide enough for the label with room on both sides, and one line of
	// the font high with room above and below.
	void GetPreferredSize(float* width, float* height) override;
	void ResizeToPreferred() override;

	// The default button is drawn with a ring and is what Enter presses
	// in its window (BAlert gives its default button the focus).
	void MakeDefault(bool isDefault);
	bool IsDefault() const { return fDefault; }

private:
	void SetPressed(bool pressed);

	bool fTracking = false;
	bool fPressed = false;
	bool fDefault = false;
};
