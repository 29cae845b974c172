/*
 * Wraps a command in layers that settle the exit status: RunCommand picks the command by the first
 * argument, RunGuarded turns an escaped exception into a failure, and Run does the same for output
 * that cannot be flushed. Requested help and the version go to `out`, complaints to `err`.
 */
#include "cli/cli.h"

#include <filesystem>
#include <new>
#include <ostream>

#include "cli/commands.h"
#include "imaging/file_io.h"

namespace visage::cli {
namespace {

constexpr const char kUsage[] =
    "usage: visage-cli COMMAND [ARGS] | --version | --help\n"
    "\n"
    "Makes the five portrait files (kinds 32 to 36) of a portrait number without the window.\n"
    "Sources may be BMP (24 or 32 bits), PNG, JPEG, WebP, HEIC or AVIF.\n"
    "  export SOURCE [--number N] [--place KIND:X,Y,SCALE]... [--out DIR]\n"
    "  batch INPUT... [--number N] [--out DIR] [--jobs N]\n"
    "  place SOURCE... [--number N] [--sheet FILE]\n"
    "  review SOURCE... [--sheet FILE] [--number N] [--out DIR] [--jobs N]\n"
    "A SOURCE of place and review, and an INPUT of batch, may be a folder of pictures.\n"
    "Run 'visage-cli COMMAND --help' for the details of a command.\n";

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    // Usage that was not asked for goes to `err` with the usage status; --help prints the same
    // text to `out` and succeeds.
    err << kUsage;
    return kExitUsage;
  }
  // args.begin() + 1 is valid because the empty case has returned.
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "export") return RunExport(rest, out, err);
  if (args[0] == "batch") return RunBatch(rest, out, err);
  if (args[0] == "place") return RunPlace(rest, out, err);
  if (args[0] == "review") return RunReview(rest, out, err);
  if (args[0] == "--version") {
    out << "visage-cli " << VISAGE_VERSION << "\n" << VISAGE_LICENSE_NOTICE << "\n";
    return kExitOk;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    out << kUsage;
    return kExitOk;
  }
  err << "visage-cli: unknown command '" << args[0] << "'\n" << kUsage;
  return kExitUsage;
}

// Whatever escapes a command (a file system error, memory running out) ends
// it with a message and a failure status, never an abort.
int RunGuarded(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // The two specific handlers must stand before std::exception, a base of both, which would
  // otherwise catch their errors first. Each handler falls through to kExitFailed.
  try {
    return RunCommand(args, out, err);
  } catch (const std::filesystem::filesystem_error& error) {
    // May be empty when the error concerns no path; the prefix is then left out.
    const std::filesystem::path& file = error.path1();
    err << "visage-cli: " << (file.empty() ? "" : file.string() + ": ")
        << SystemReason(error.code()) << "\n";
  } catch (const std::bad_alloc&) {
    err << "visage-cli: out of memory\n";
  } catch (const std::exception& error) {
    err << "visage-cli: " << error.what() << "\n";
  }
  return kExitFailed;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const int status = RunGuarded(args, out, err);
  // Buffered output may fail only when flushed, for instance on a full disk, so this replaces even
  // a successful status.
  if (!out.flush()) {
    err << "visage-cli: cannot write to standard output\n";
    return kExitFailed;
  }
  return status;
}

}  // namespace visage::cli
