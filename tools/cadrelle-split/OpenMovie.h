#pragma once
// The movie of a run, opened by its path for the decomposer: a path that
// names nothing usable, or a file the decomposer cannot read, is told.

#include <memory>

class MovieDecomposer;
class RunReport;

// 0, with the decomposer; or the exit status, told.
int open_movie(const char* path, RunReport* report, std::unique_ptr<MovieDecomposer>* decomposer);
