#pragma once

#include <cstdint>

namespace visage {

// The processor time the calling thread has used so far, in microseconds
// (user and system); a measure of work that the machine's other load does not
// stretch, as the wall clock does.
std::int64_t ThisThreadCpuMicroseconds();

}  // namespace visage
