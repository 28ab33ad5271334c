#pragma once
// The decomposer prints its diagnostics to standard output, but here standard
// output carries only what was asked for (the frames themselves, with --raw).
// The trap moves the diagnostics aside, so that a failure can be told in one
// line on standard error that includes the decomposer's own words.

#include <cstdio>
#include <string>

class DiagnosticTrap {
public:
	// Gives the real standard output as *output and sends what is printed to
	// stdout from now on aside (to standard error when no file can hold it).
	// False, with errno set, when standard output cannot be set up.
	bool Set(FILE** output);

	// The last line printed to stdout since the previous call, without its
	// newline; empty when there is none.
	std::string TakeLast();

private:
	bool fTrapped = false;
};
