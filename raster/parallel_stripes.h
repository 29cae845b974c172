#pragma once

#include <functional>

namespace visage::raster {

// Runs stripe(0) ... stripe(count - 1), each once, on the calling thread and
// the worker threads, and returns when all are done. Stripes must not depend
// on each other. The workers start on first use, one fewer than the cores;
// while another thread has them, or when none could be started, every stripe
// runs on the calling thread. An exception a stripe throws reaches the caller
// once the others have stopped.
void RunStripes(int count, const std::function<void(int)>& stripe);

}  // namespace visage::raster
