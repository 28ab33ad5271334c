/*
 * Builds a path from folder, prefix, number and suffix; OutputName makes the whole name unless a
 * digit count asks for padding.
 */
#include "FileNames.h"

#include <OutputName.h>

FileNames::FileNames(const std::string& folder, const std::string& prefix, int32 initialNumber,
	const std::string& suffix, int digits)
	:
	fFolder(folder),
	fPrefix(prefix),
	fInitialNumber(initialNumber),
	fSuffix(suffix),
	fDigits(digits)
{
}

std::string FileNames::PathOf(int64 frame) const
{
	std::string path = fFolder + "/";
	if (fDigits <= 0) {
		path += OutputName::Make(fPrefix.c_str(), fInitialNumber, frame, fSuffix.c_str()).String();
		return path;
	}
	int64 number = OutputName::Number(fInitialNumber, frame);
	// Negating as unsigned also holds for the lowest int64, which has no positive counterpart.
	unsigned long long magnitude = number < 0 ? 0ULL - (unsigned long long)number
		: (unsigned long long)number;
	std::string text = std::to_string(magnitude);
	// With 4 digits, 7 becomes 0007 and -7 becomes -0007; longer numbers are never cut.
	if (text.size() < size_t(fDigits))
		text.insert(0, size_t(fDigits) - text.size(), '0');
	return path + fPrefix + (number < 0 ? "-" : "") + text + fSuffix;
}
