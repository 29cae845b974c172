/*
 * Passes the arguments on byte for byte, leaving out argv[0].
 */
#include "cli/program_arguments.h"

namespace visage::cli {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace visage::cli
