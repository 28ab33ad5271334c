/*
 * Keeps a translator and a type code with a menu item without a shortcut.
 */
#include "TranslatorMenuItem.h"

TranslatorMenuItem::TranslatorMenuItem(const char* label, BMessage* message, uint32 translator,
	uint32 type)
	: BMenuItem(label, message, 0, 0),
	  fTranslatorID(translator),
	  fTypeCode(type)
{
}

TranslatorMenuItem::~TranslatorMenuItem() = default;
