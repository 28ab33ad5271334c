#pragma once
// A label and a one-line text field side by side. The control sends its
// message when the user presses Enter in the field, and when the field
// loses the focus after its text was changed.

#include "Control.h"

class BTextView;
class TextInput;

class BTextControl : public BControl {
public:
	// Takes ownership of message (may be null).
	BTextControl(BRect frame, const char* name, const char* label, const char* text,
		BMessage* message, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	~BTextControl() override;

	BTextView* TextView() const;
	virtual void SetText(const char* text);
	const char* Text() const;

	// Where the field begins, from the control's left edge.
	void SetDivider(float divider);
	float Divider() const { return fDivider; }

	void SetLabel(const char* label) override;
	void SetEnabled(bool enabled) override;
	void MakeFocus(bool focus = true) override;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void FrameResized(float width, float height) override;
	void MouseDown(BPoint where) override;
	void GetPreferredSize(float* width, float* height) override;

	// The field's text was committed: sends the message.
	void Commit();

private:
	BRect FieldFrame();
	void LayoutField();

	TextInput* fText;
	float fDivider;
};
