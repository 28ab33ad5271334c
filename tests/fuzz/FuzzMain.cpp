// libFuzzer's entry point (built with clang when CADRELLE_FUZZ is on).

#include <cstdio>

#include "MovieFuzzTarget.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	// The decomposer's diagnostic lines are not findings.
	if (!freopen("/dev/null", "w", stdout))
		return 1;
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	read_movie_bytes(data, size);
	return 0;
}
