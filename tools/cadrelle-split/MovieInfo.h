#pragma once
// --info: the movie's frame count and the size its frames will have, or with
// --json the facts MovieFacts gathers.

#include <cstdio>

#include <SupportDefs.h>

class MovieDecomposer;
class RunReport;

// 0, or the exit status (told) of a movie whose size cannot be agreed.
int tell_info(MovieDecomposer* decomposer, int64 count, const char* movie, bool json,
	FILE* output, RunReport* report);
