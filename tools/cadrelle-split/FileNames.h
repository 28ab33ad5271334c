#pragma once
// How cadrelle-split names the image file of each frame: in the folder given,
// the prefix, the frame's number and the suffix, as the window's list names
// them (OutputName), or with the number padded with zeros to a count of
// digits (after the sign of a negative one).

#include <string>

#include <SupportDefs.h>

class FileNames {
public:
	FileNames() = default;
	// digits: 0 for the window's naming.
	FileNames(const std::string& folder, const std::string& prefix, int32 initialNumber,
		const std::string& suffix, int digits);

	const std::string& Folder() const { return fFolder; }
	std::string PathOf(int64 frame) const;
	// The name of a file PathOf gave, in its folder.
	std::string NameOf(const std::string& path) const { return path.substr(fFolder.size() + 1); }

private:
	std::string fFolder;
	std::string fPrefix;
	int32 fInitialNumber = 0;
	std::string fSuffix;
	int fDigits = 0;
};
