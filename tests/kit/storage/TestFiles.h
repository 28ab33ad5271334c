#pragma once
// Real files for the storage and file-type tests: movies made with the ffmpeg
// command-line tool, small files with given contents, stored types.

#include <sys/xattr.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "TempDir.h"

namespace test_files {

inline bool Put(const std::string& path, const std::string& content)
{
	std::ofstream out(path, std::ios::binary);
	out << content;
	return bool(out.flush());
}

// The containers people drop, each with an encoder that suits it.
struct Container {
	const char* extension;
	const char* options;
};

inline const std::vector<Container>& MovieContainers()
{
	static const std::vector<Container> containers = {
		{"mp4", "-threads 1 -c:v mpeg4"},
		{"m4v", "-threads 1 -c:v mpeg4 -f mp4"},
		{"mov", "-threads 1 -c:v mpeg4"},
		{"mkv", "-threads 1 -c:v mpeg4"},
		{"webm", "-threads 1 -c:v libvpx -b:v 200k"},
		{"avi", "-threads 1 -c:v mpeg4"},
		{"mpg", "-threads 1 -c:v mpeg2video -f vob"},
		{"ts", "-threads 1 -c:v mpeg2video"},
		{"m2ts", "-threads 1 -c:v mpeg2video"},
		{"ogv", "-threads 1 -c:v libtheora"},
		{"flv", "-threads 1 -c:v flv1"},
		{"3gp", "-threads 1 -c:v h263"},
		{"wmv", "-threads 1 -c:v wmv2"},
		{"asf", "-threads 1 -c:v wmv2"},
	};
	return containers;
}

// Writes <dir>/<stem>.<extension> for every container in one ffmpeg run, and
// <dir>/<stem>.wav and <dir>/<stem>.mp3 beside them. The paths come from the
// test itself, never from outside.
inline bool MakeMedia(const std::string& dir, const std::string& stem)
{
	std::string command = "ffmpeg -nostdin -v error -y -f lavfi"
		" -i testsrc=size=176x144:rate=10:duration=0.5 -f lavfi -i sine=duration=0.5";
	for (const Container& c : MovieContainers()) {
		command += std::string(" -map 0:v ") + c.options + " -pix_fmt yuv420p '" + dir + "/"
			+ stem + "." + c.extension + "'";
	}
	command += " -map 1:a '" + dir + "/" + stem + ".wav'";
	command += " -map 1:a '" + dir + "/" + stem + ".mp3'";
	command += " -map 0:v -frames:v 1 '" + dir + "/" + stem + ".png'";
	return std::system(command.c_str()) == 0;
}

// Whether the folder's file system keeps user attributes (types).
inline bool KeepsStoredTypes(const std::string& dir)
{
	std::string probe = dir + "/.xattr-probe";
	if (!Put(probe, "x"))
		return false;
	bool ok = setxattr(probe.c_str(), "user.mime_type", "text/plain", 10, 0) == 0;
	unlink(probe.c_str());
	return ok;
}

inline bool StoreType(const std::string& path, const char* type)
{
	return setxattr(path.c_str(), "user.mime_type", type, strlen(type), 0) == 0;
}

} // namespace test_files
