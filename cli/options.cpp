/*
 * Turns a command's argument list into filled-in variables. A command builds a table of Option
 * entries, each holding a callback that writes into one of its variables by reference, so those
 * variables must outlive the table. ParseArguments walks the arguments once and hands values and
 * operands to the callbacks; the first refusal text stops the walk. UsageError then prints that
 * text and gives the exit code.
 */
#include "cli/options.h"

#include <algorithm>
#include <ostream>

#include "cli/cli.h"
#include "cli/portrait_job.h"
#include "imaging/utf8_path.h"
#include "jobs/thread_start.h"

namespace visage::cli {
namespace {

const Option* FindOption(const std::vector<Option>& options, const std::string& arg) {
  const auto found = std::find_if(options.begin(), options.end(),
                                  [&](const Option& option) { return option.name == arg; });
  return found == options.end() ? nullptr : &*found;
}

}  // namespace

ParsedArguments ParseArguments(const std::vector<std::string>& args,
                               const std::vector<Option>& options, const OperandTaker& operand) {
  ParsedArguments parsed;
  bool operandsOnly = false;
  // The loop ends at the first problem, so a `--help` after a refused argument is not seen, while
  // an earlier one returns with `problem` empty.
  for (std::size_t i = 0; i < args.size() && parsed.problem.empty(); ++i) {
    const std::string& arg = args[i];
    if (operandsOnly || arg == "-" || arg.empty() || arg[0] != '-') {
      parsed.problem = operand(arg);
    } else if (arg == "--") {
      operandsOnly = true;
    } else if (arg == "--help" || arg == "-h") {
      parsed.help = true;
      return parsed;
    } else if (const Option* option = FindOption(options, arg); !option) {
      parsed.problem = "unknown option " + arg;
    } else if (!option->takesValue) {
      parsed.problem = option->take({});
    } else if (i + 1 >= args.size() || args[i + 1].empty()) {
      parsed.problem = arg + " needs a value";
    } else {
      // The next argument is taken whatever it looks like, so `--number -5` reads -5 and `--out
      // --help` names a folder; ++i keeps it from being read again as an argument.
      parsed.problem = option->take(args[++i]);
    }
  }
  return parsed;
}

Option NumberOption(std::int32_t& number) {
  return {"--number", true, [&number](const std::string& value) -> std::string {
            if (!ParseNumber(value, number)) return "bad number: " + value;
            return {};
          }};
}

Option JobsOption(int& jobs) {
  return {"--jobs", true, [&jobs](const std::string& value) -> std::string {
            std::int32_t count = 0;
            if (!ParseNumber(value, count) || count < 1) return "bad job count: " + value;
            // With 8 cores, `--jobs 64` becomes 8; a count of 0 is refused above and leaves `jobs`
            // as it was.
            jobs = std::min(count, CoreCount());
            return {};
          }};
}

Option OutOption(std::filesystem::path& folder) {
  return {"--out", true, [&folder](const std::string& value) -> std::string {
            folder = PathFromUtf8(value);
            return {};
          }};
}

Option SheetOption(std::filesystem::path& sheet) {
  return {"--sheet", true, [&sheet](const std::string& value) -> std::string {
            sheet = PathFromUtf8(value);
            return {};
          }};
}

Option FaceOption(int& faceNumber) {
  return {"--face", true, [&faceNumber](const std::string& value) -> std::string {
            if (!ParseFaceNumber(value, faceNumber)) return "bad face number: " + value;
            return {};
          }};
}

int UsageError(std::ostream& err, std::string_view command, std::string_view usage,
               const std::string& problem) {
  err << "visage-cli " << command << ": " << problem << "\n" << usage;
  return kExitUsage;
}

}  // namespace visage::cli
