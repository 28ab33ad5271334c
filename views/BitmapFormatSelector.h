#pragma once
// The labelled pop-up menu of output image formats: one item per
// translator that writes pictures, in the roster's order, the first marked.
// The marked item is the choice; nothing else records it.

#include <View.h>

class BMenuField;
class BPopUpMenu;
class BTranslatorRoster;
class TranslatorMenuItem;

class BitmapFormatSelector : public BView {
public:
	// The roster is read once, here; the program's shared one unless a
	// test gives its own.
	BitmapFormatSelector(BRect frame, const char* name, const char* label,
		const BTranslatorRoster* roster = nullptr);
	~BitmapFormatSelector() override;
	// Takes the colour of the view it is put in, as the controls in it do,
	// so that it reads as part of the panel around it.
	void AttachedToWindow() override;

	// The marked item; null only when the menu is empty.
	TranslatorMenuItem* GetCurrentMenuItem();

private:
	void BuildMenu(const BTranslatorRoster* roster);

	BPopUpMenu* fMenu = nullptr;
	BMenuField* fMenuField = nullptr;
};
