/*
 * Builds a file name by appending its parts in order.
 */
#include "OutputName.h"

void OutputName::Append(BString* name, const char* prefix, int32 initialNumber, int64 index,
	const char* suffix)
{
	// A null part adds nothing: no prefix, initial number 5, index 2 and ".png" give "7.png".
	if (prefix)
		name->Append(prefix);
	*name << Number(initialNumber, index);
	if (suffix)
		name->Append(suffix);
}

BString OutputName::Make(const char* prefix, int32 initialNumber, int64 index,
	const char* suffix)
{
	BString name;
	Append(&name, prefix, initialNumber, index, suffix);
	return name;
}
