#pragma once
// A fresh folder under $TMPDIR for one test, removed with everything in it.

#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

class TempDir {
public:
	TempDir()
	{
		const char* base = getenv("TMPDIR");
		std::string pattern = std::string(base && *base ? base : "/tmp") + "/cadrelle-XXXXXX";
		// Canonical, so that paths the kit gives back compare equal.
		if (mkdtemp(pattern.data())) {
			if (char* real = realpath(pattern.c_str(), nullptr)) {
				fPath = real;
				free(real);
			}
		}
	}
	~TempDir()
	{
		if (!fPath.empty())
			nftw(fPath.c_str(), Remove, 16, FTW_DEPTH | FTW_PHYS);
	}
	TempDir(const TempDir&) = delete;
	TempDir& operator=(const TempDir&) = delete;

	bool Valid() const { return !fPath.empty(); }
	const std::string& Path() const { return fPath; }
	std::string operator/(const std::string& leaf) const { return fPath + "/" + leaf; }

private:
	static int Remove(const char* path, const struct stat*, int, struct FTW*)
	{
		::remove(path);
		return 0;
	}

	std::string fPath;
};
