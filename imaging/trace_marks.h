#pragma once

#include <string_view>

namespace visage {

// Writes "visage-trace WALL CPU WHAT" to standard error when the environment
// has VISAGE_TRACE set (and nothing otherwise): WALL is the steady clock in
// milliseconds (CLOCK_MONOTONIC on Linux), so marks of several threads and
// processes line up; CPU is the processor time of the marking thread so far,
// in milliseconds, which the machine's other load does not stretch. For
// measuring where the time of a step goes.
void TraceMark(std::string_view what);

}  // namespace visage
