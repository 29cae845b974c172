/*
 * Entry points of the commands: the dispatcher hands each one the arguments after the command's
 * name and returns its result as the status.
 */
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace visage::cli {

int RunExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunPlace(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunReview(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunBatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace visage::cli
