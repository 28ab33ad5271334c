#pragma once
// A menu that pops up over a field, in radio mode and showing the marked
// item's label unless told otherwise.

#include "Menu.h"

class BPopUpMenu : public BMenu {
public:
	explicit BPopUpMenu(const char* name, bool radioMode = true, bool labelFromMarked = true,
		menu_layout layout = B_ITEMS_IN_COLUMN);
	~BPopUpMenu() override;
};
