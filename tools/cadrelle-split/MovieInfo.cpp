#include "MovieInfo.h"

#include <MovieDecomposer.h>

#include "MovieFacts.h"
#include "RunReport.h"

int tell_info(MovieDecomposer* decomposer, int64 count, const char* movie, bool json,
	FILE* output, RunReport* report)
{
	if (json) {
		MovieFacts facts;
		if (!facts.Gather(decomposer, movie))
			return report->Undecodable(0, decomposer);
		fprintf(output, "{\n%s\n}\n", facts.JsonFields("  ").c_str());
		return 0;
	}
	// The size the frames will have, agreed as for decoding them: the count
	// needs no picture, and neither does this.
	uint32 width = 0;
	uint32 height = 0;
	if (count > 0 && decomposer->GetFrameSize(&width, &height) != B_OK)
		return report->Undecodable(0, decomposer);
	fprintf(output, "frames %lld\nwidth %u\nheight %u\n", (long long)count, width, height);
	return 0;
}
