#pragma once

#include <string>
#include <vector>

namespace visage::cli {

// The program's arguments (without its name) as UTF-8 text, and its console
// set up to show UTF-8 text. On Windows the arguments are read from the wide
// command line, as `argv` holds them in the ANSI code page, which cannot
// spell every name.
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace visage::cli
