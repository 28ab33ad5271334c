#pragma once
// Running the cadrelle-split that the build made (CADRELLE_SPLIT) and
// collecting what it said.

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace split_process {

struct Result {
	int status = -1;  // the exit status; -1 when a signal ended it
	std::string out;
	std::string err;
};

// text as one word for the shell, whatever it holds.
inline std::string Quote(const std::string& text)
{
	std::string quoted = "'";
	for (char c : text)
		quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
	return quoted + "'";
}

inline std::string Slurp(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The tool with arguments, as the shell reads them; its two outputs go
// through files named captureStem + ".out" and ".err".
inline Result Run(const std::string& arguments, const std::string& captureStem)
{
	std::string out = captureStem + ".out";
	std::string err = captureStem + ".err";
	std::string command = std::string(CADRELLE_SPLIT) + " " + arguments + " >" + Quote(out)
		+ " 2>" + Quote(err);
	Result result;
	int status = system(command.c_str());
	result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	result.out = Slurp(out);
	result.err = Slurp(err);
	return result;
}

} // namespace split_process
