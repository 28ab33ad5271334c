#include "TextInput.h"

#include "InterfaceDefs.h"
#include "TextControl.h"

TextInput::TextInput(BRect frame, const char* name, BTextControl* owner)
	: BTextView(frame, name, frame.OffsetToCopy(0, 0).InsetByCopy(2, 0),
		  B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE),
	  fOwner(owner)
{
}

void TextInput::TextChanged()
{
	fChanged = true;
}

void TextInput::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes == 1 && bytes[0] == B_ENTER) {
		fOwner->Commit();
		SelectAll();
		return;
	}
	BTextView::KeyDown(bytes, numBytes);
}

void TextInput::MakeFocus(bool focus)
{
	// The window moves its focus before it tells the view that lost it, so
	// the view keeps its own record of having had it.
	bool had = fFocused;
	BTextView::MakeFocus(focus);
	fFocused = IsFocus();
	if (fFocused == had)
		return;
	if (fFocused) {
		// Coming in by the keyboard selects everything, ready to retype.
		SelectAll();
	} else if (fChanged) {
		fOwner->Commit();
	}
	fOwner->Invalidate();
}

void TextInput::MouseDown(BPoint where)
{
	BTextView::MouseDown(where);
}
