#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace visage::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // refused input, or a file that could not be written
inline constexpr int kExitUsage = 2;

// Runs `visage-cli` with its arguments (without the program name).
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace visage::cli
