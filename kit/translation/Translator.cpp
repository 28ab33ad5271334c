/*
 * Supplies the base class's destructor and its default of no extensions.
 */
#include "Translator.h"

BTranslator::~BTranslator() = default;

const char* const* BTranslator::FileExtensions(uint32) const
{
	return nullptr;
}
