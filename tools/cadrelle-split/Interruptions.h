#pragma once
// How a run ends from outside: a signal (Ctrl-C, a closed terminal, a kill),
// or a call into the media libraries that does not come back. Either way no
// half-written image is left, nor a progress line.

#include <memory>

class LibraryStallWatch;

// False, with errno, when the handlers could not be set.
bool catch_signals();

// A library that never comes back from a call (a decoder's threads waiting
// on each other over a damaged movie) ends the run in one line, as a movie
// that cannot be read, instead of hanging it for ever; for as long as the
// watch lives.
std::unique_ptr<LibraryStallWatch> watch_for_stalls(const char* movie);
