/*
 * Hands the program's arguments to Run and returns its status.
 */
#include <iostream>

#include "cli/cli.h"
#include "cli/program_arguments.h"

int main(int argc, char** argv) {
  return visage::cli::Run(visage::cli::ProgramArguments(argc, argv), std::cout, std::cerr);
}
