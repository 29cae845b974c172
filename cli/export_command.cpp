#include <ostream>

#include "cli/commands.h"
#include "cli/portrait_job.h"
#include "editing/portrait_kinds.h"
#include "imaging/utf8_path.h"

namespace visage::cli {
namespace {

constexpr const char kExportUsage[] =
    "usage: visage-cli export SOURCE [--number N] [--place KIND:X,Y,SCALE]... [--auto [--face N]]\n"
    "       [--out DIR]\n"
    "\n"
    "Writes the five portrait files (kinds 32 to 36) of one source picture: a 24- or\n"
    "32-bit BMP, PNG, JPEG, WebP, HEIC or AVIF, told apart by its content.\n"
    "  --number N               portrait resource number (default 1)\n"
    "  --place KIND:X,Y,SCALE   placement of kind 32..36 (default 0,0,1.0)\n"
    "  --auto                   place the kinds without --place from the face\n"
    "  --face N                 with --auto: the Nth face by the detector's confidence\n"
    "                           (default 1, the most confident)\n"
    "  --out DIR                output folder (default BMPOUT, created if missing)\n"
    "  --                       ends the options: what follows is the source\n";

int Usage(std::ostream& err, const std::string& problem) {
  err << "visage-cli export: " << problem << "\n" << kExportUsage;
  return kExitUsage;
}

bool ParseKindPlacement(const std::string& text, PortraitJob& job,
                        std::array<bool, kKindCount>& placed) {
  const auto colon = text.find(':');
  std::int32_t kind = 0;
  if (colon == std::string::npos || !ParseNumber(text.substr(0, colon), kind)) return false;
  const int index = kind - kFirstKindNumber;
  if (index < 0 || index >= kKindCount) return false;
  if (!ParsePlacement(text.substr(colon + 1), job.placements[index])) return false;
  placed[index] = true;
  return true;
}

struct ExportOptions {
  PortraitJob job;
  std::filesystem::path folder = "BMPOUT";
  bool haveSource = false;
  bool help = false;
  bool automatic = false;
  bool faceGiven = false;
  std::array<bool, kKindCount> placed{};
};

// The source argument; why it is refused, or empty.
std::string TakeSource(const std::string& arg, ExportOptions& options) {
  if (arg.empty()) return "empty source name";
  if (options.haveSource) return "more than one source: " + arg;
  options.job.source = PathFromUtf8(arg);
  options.haveSource = true;
  return {};
}

// Reads the arguments into `options`; why they are refused, or empty.
std::string ParseExportArgs(const std::vector<std::string>& args, ExportOptions& options) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      for (++i; i < args.size(); ++i) {
        if (std::string problem = TakeSource(args[i], options); !problem.empty()) return problem;
      }
      break;
    }
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      return {};
    }
    const bool takesValue =
        arg == "--number" || arg == "--place" || arg == "--out" || arg == "--face";
    if (takesValue && i + 1 >= args.size()) return arg + " needs a value";
    if (arg == "--number") {
      if (!ParseNumber(args[++i], options.job.number)) return "bad number: " + args[i];
    } else if (arg == "--place") {
      if (!ParseKindPlacement(args[++i], options.job, options.placed))
        return "bad placement: " + args[i];
    } else if (arg == "--auto") {
      options.automatic = true;
    } else if (arg == "--face") {
      if (!ParseFaceNumber(args[++i], options.job.faceNumber)) return "bad face number: " + args[i];
      options.faceGiven = true;
    } else if (arg == "--out") {
      options.folder = PathFromUtf8(args[++i]);
      if (options.folder.empty()) return "--out needs a folder name";
    } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
      return "unknown option " + arg;
    } else if (std::string problem = TakeSource(arg, options); !problem.empty()) {
      return problem;
    }
  }
  if (!options.help && !options.haveSource) return "no source picture given";
  if (options.faceGiven && !options.automatic) return "--face needs --auto";
  return {};
}

}  // namespace

int RunExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  ExportOptions options;
  if (const std::string problem = ParseExportArgs(args, options); !problem.empty()) {
    return Usage(err, problem);
  }
  if (options.help) {
    out << kExportUsage;
    return kExitOk;
  }
  PortraitJob& job = options.job;
  for (int i = 0; i < kKindCount; ++i) job.fromFace[i] = options.automatic && !options.placed[i];
  std::vector<std::string> notes;
  const auto failure = MakePortrait(job, options.folder, notes);
  for (const std::string& note : notes) err << job.source.string() << ": " << note << "\n";
  if (failure) {
    err << "visage-cli export: " << FailureLine(*failure) << "\n";
    return kExitFailed;
  }
  for (int i = 0; i < kKindCount; ++i) {
    out << (options.folder / PortraitFileName(kFirstKindNumber + i, options.job.number)).string()
        << "\n";
  }
  return kExitOk;
}

}  // namespace visage::cli
