#pragma once
// One line of text that the user cannot edit. A text wider than the view is
// cut at the view's edge on screen; Text() always gives the whole of it.

#include "InterfaceDefs.h"
#include "String.h"
#include "View.h"

enum alignment : uint32 {
	B_ALIGN_LEFT = 0,
	B_ALIGN_RIGHT = 1,
	B_ALIGN_CENTER = 2,
};

class BStringView : public BView {
public:
	BStringView(BRect frame, const char* name, const char* text,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW);
	~BStringView() override;

	void SetText(const char* text);
	const char* Text() const { return fText.String(); }
	void SetAlignment(alignment flag);
	alignment Alignment() const { return fAlign; }

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	// A navigable line shows the keyboard focus under its text.
	void MakeFocus(bool focus = true) override;
	void WindowActivated(bool active) override;
	void GetPreferredSize(float* width, float* height) override;
	void ResizeToPreferred() override;

private:
	BString fText;
	alignment fAlign = B_ALIGN_LEFT;
};
