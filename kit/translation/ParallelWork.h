#pragma once
// Spreading independent pieces of one picture (PNG stripes, TIFF strips)
// over the cores this process may use.

#include <functional>

#include "SupportDefs.h"

namespace translation_internal {

// The cores the process may run on (its affinity), at least 1.
int usable_cores();

// Calls work(i) once for every i in [0, count), on up to threads threads
// (0: usable_cores()), the calling thread among them; returns when all are
// done. A helper thread that cannot be started only means less help.
void run_in_parallel(int32 count, int threads, const std::function<void(int32)>& work);

} // namespace translation_internal
