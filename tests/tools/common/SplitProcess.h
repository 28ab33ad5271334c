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
	std::string command = std::string(CADRELLE_SPLIT) + " " + arguments + " >'" + out
		+ "' 2>'" + err + "'";
	Result result;
	int status = system(command.c_str());
	result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	result.out = Slurp(out);
	result.err = Slurp(err);
	return result;
}

} // namespace split_process
