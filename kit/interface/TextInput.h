#pragma once
// The one-line text view inside a BTextControl. It tells the control when
// the user commits the text: Enter, or leaving the field after a change.

#include "TextView.h"

class BTextControl;

class TextInput : public BTextView {
public:
	TextInput(BRect frame, const char* name, BTextControl* owner);

	void KeyDown(const char* bytes, int32 numBytes) override;
	void MakeFocus(bool focus = true) override;
	void MouseDown(BPoint where) override;

	// Whether the user changed the text since the last commit.
	bool IsChanged() const { return fChanged; }
	void ClearChanged() { fChanged = false; }

protected:
	void TextChanged() override;

private:
	BTextControl* fOwner;
	bool fChanged = false;
	bool fFocused = false;
};
