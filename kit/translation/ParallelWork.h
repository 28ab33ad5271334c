#pragma once
// Spreading independent pieces of one picture (PNG stripes, TIFF strips)
// over the cores this process may use, without fighting the other pictures
// being encoded at the same time: a picture's pieces get helper threads
// only for cores that no encoding picture and no other helper holds. A
// picture encoded alone gets every core; one of many encoded at once by a
// pool of threads, one per core, gets its own thread only, and the files are
// the same either way.

#include <functional>

#include "SupportDefs.h"

namespace translation_internal {

// Counts a picture as being encoded for as long as it lives.
class EncodingInProgress {
public:
	EncodingInProgress();
	~EncodingInProgress();

	EncodingInProgress(const EncodingInProgress&) = delete;
	EncodingInProgress& operator=(const EncodingInProgress&) = delete;
};

// Calls work(i) once for every i in [0, count), on the calling thread and on
// as many helper threads as free cores allow (at most threads in all; 0: no
// limit); returns when all are done. A helper thread that cannot be started
// only means less help.
void run_in_parallel(int32 count, int threads, const std::function<void(int32)>& work);

} // namespace translation_internal
