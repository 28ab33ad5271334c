#pragma once
// One entry of the output format menu: the translator that writes the
// format and the format's type code, which the export hands to the roster.

#include <MenuItem.h>
#include <TranslationDefs.h>

class TranslatorMenuItem : public BMenuItem {
public:
	TranslatorMenuItem(const char* label, BMessage* message, uint32 translator, uint32 type);
	~TranslatorMenuItem() override;

	translator_id fTranslatorID;
	uint32 fTypeCode;
};
