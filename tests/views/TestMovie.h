#pragma once
// A short movie for the drop tests, made with the ffmpeg command-line tool at
// a path the test chose.

#include <cstdlib>
#include <string>

inline bool make_test_movie(const std::string& path)
{
	std::string command = "ffmpeg -nostdin -v error -y -f lavfi"
		" -i testsrc=size=64x48:rate=10:duration=0.3 -threads 1 -c:v mpeg4 '" + path + "'";
	return std::system(command.c_str()) == 0;
}
