/*
 * Prints the one line on standard error that explains a failure and returns the matching exit
 * status, which callers can return directly.
 */
#include "Report.h"

#include <cstdio>

const char* const kToolName = "cadrelle-split";

int bad_usage(const std::string& what, bool seeHelp)
{
	if (seeHelp)
		fprintf(stderr, "%s: %s (see %s --help)\n", kToolName, what.c_str(), kToolName);
	else
		fprintf(stderr, "%s: %s\n", kToolName, what.c_str());
	return kBadUsage;
}

int failed(const std::string& file, const std::string& reason)
{
	fprintf(stderr, "%s: %s: %s\n", kToolName, file.c_str(), reason.c_str());
	return kFailed;
}
