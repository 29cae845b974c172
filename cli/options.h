#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace visage::cli {

// One option of a command: its name ("--out"), whether it takes a value, and
// what reads it into the command's options. `take` gets the value (empty for
// a flag) and returns why it is refused, or nothing.
struct Option {
  std::string_view name;
  bool takesValue = false;
  std::function<std::string(const std::string& value)> take;
};

// Reads an operand (a source, an input); why it is refused, or nothing.
using OperandTaker = std::function<std::string(const std::string& operand)>;

struct ParsedArguments {
  bool help = false;    // --help or -h: nothing after it is read
  std::string problem;  // why the arguments are refused; empty when taken
};

// The one reading of every command's arguments: "--help" and "-h" ask for the
// usage; "--" ends the options, and "-" is an operand as any other; an option
// that takes a value refuses a missing or empty one ("--out needs a value");
// any other argument starting with "-" is an unknown option; the rest are
// operands, in their order.
ParsedArguments ParseArguments(const std::vector<std::string>& args,
                               const std::vector<Option>& options, const OperandTaker& operand);

// The options several commands share, read the same way in each.
Option NumberOption(std::int32_t& number);         // --number N
Option JobsOption(int& jobs);                      // --jobs N, capped to the cores
Option OutOption(std::filesystem::path& folder);   // --out DIR
Option SheetOption(std::filesystem::path& sheet);  // --sheet FILE
Option FaceOption(int& faceNumber);                // --face N, from 1

// Writes "visage-cli COMMAND: PROBLEM" and the command's usage to `err`;
// returns the exit code of a usage error.
int UsageError(std::ostream& err, std::string_view command, std::string_view usage,
               const std::string& problem);

}  // namespace visage::cli
