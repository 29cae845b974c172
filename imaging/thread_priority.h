#pragma once

namespace visage {

// Lowers the calling thread's priority, so that background work yields to the
// window and to saves when the cores are busy: `niceness` (1 to 19) as Linux
// nices a thread; Windows has fewer steps, and takes "below normal" up to 9
// and "lowest" from 10.
void LowerThisThreadPriority(int niceness);

}  // namespace visage
