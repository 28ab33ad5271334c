#pragma once
// What the suites that run cadrelle-split share: a folder of the suite's own
// for its movies and what the runs say, made and removed with the suite, the
// ffmpeg and shell commands that make and probe the movies, and, for suites
// whose cases write files, a new folder for each case.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "SplitProcess.h"

namespace split_process {

// text cut at each separator.
inline std::vector<std::string> Pieces(const std::string& text, char separator)
{
	std::vector<std::string> parts;
	std::stringstream stream(text);
	std::string part;
	while (std::getline(stream, part, separator))
		parts.push_back(part);
	return parts;
}

class SplitSuite : public testing::Test {
protected:
	// Makes the suite's folder, /tmp/STEM.XXXXXX; false when it cannot.
	static bool MakeSuiteFolder(const std::string& stem)
	{
		std::string pattern = "/tmp/" + stem + ".XXXXXX";
		if (!mkdtemp(pattern.data()))
			return false;
		sDir = pattern;
		return true;
	}

	static void TearDownTestSuite()
	{
		std::error_code error;
		std::filesystem::remove_all(sDir, error);
	}

	static std::string Movie(const std::string& name) { return sDir + "/" + name; }

	// Whether the ffmpeg command-line tool did what the arguments ask.
	static bool Ffmpeg(const std::string& arguments)
	{
		return system(("ffmpeg -nostdin -v error -y " + arguments).c_str()) == 0;
	}

	static Result Split(const std::string& arguments)
	{
		return split_process::Run(arguments, sDir + "/split");
	}

	// What the shell command wrote on its standard output; empty when it failed.
	static std::string Shell(const std::string& command)
	{
		std::string out = sDir + "/shell.out";
		if (system((command + " >" + Quote(out)).c_str()) != 0)
			return std::string();
		return Slurp(out);
	}

	// A new, empty folder in the suite's folder.
	static std::string Folder(const std::string& name)
	{
		std::filesystem::path folder = std::filesystem::path(sDir) / name;
		std::filesystem::remove_all(folder);
		std::filesystem::create_directories(folder);
		return folder.string();
	}

	inline static std::string sDir;
};

// A suite whose cases each write into a new folder, fOut, named after the case.
class SplitOutputSuite : public SplitSuite {
protected:
	void SetUp() override
	{
		fOut = Folder(testing::UnitTest::GetInstance()->current_test_info()->name());
	}

	// The names of the files in fOut.
	std::set<std::string> Written() const
	{
		std::set<std::string> names;
		for (const std::filesystem::directory_entry& entry :
			std::filesystem::directory_iterator(fOut))
			names.insert(entry.path().filename().string());
		return names;
	}

	// A command the tool refuses: its exit status, and part of the one line
	// it prints on standard error.
	struct Refusal {
		std::string arguments;
		int status;
		std::string message;
	};

	// Each command ends with its status and its one line, prints nothing on
	// standard output, and writes nothing into fOut.
	void ExpectRefused(const std::vector<Refusal>& refusals) const
	{
		for (const Refusal& c : refusals) {
			SCOPED_TRACE(c.arguments);
			Result result = Split(c.arguments);
			EXPECT_EQ(result.status, c.status);
			EXPECT_EQ(result.out, "");
			EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
			EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
		}
		EXPECT_TRUE(Written().empty());
	}

	std::filesystem::path fOut;
};

} // namespace split_process
