#pragma once
// How a run of cadrelle-split ends when it cannot do what it was asked: its
// exit statuses, and the one line on standard error that says why.

#include <string>

extern const char* const kToolName;

// Exit statuses.
constexpr int kFailed = 1;    // the movie cannot be read, or a file cannot be written
constexpr int kBadUsage = 2;  // the command line does not say what to do

// A command line that does not say what to do: one line, and where to look
// (the options, unless what says where already). kBadUsage.
int bad_usage(const std::string& what, bool seeHelp = true);

// What went wrong with a file, the movie or an image: "cadrelle-split: FILE:
// reason", alone on its line. kFailed.
int failed(const std::string& file, const std::string& reason);
