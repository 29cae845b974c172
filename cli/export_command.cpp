#include <ostream>

#include "cli/commands.h"
#include "cli/portrait_job.h"
#include "editing/portrait_kinds.h"

namespace visage::cli {
namespace {

constexpr const char kExportUsage[] =
    "usage: visage-cli export SOURCE [--number N] [--place KIND:X,Y,SCALE]... [--auto] [--out "
    "DIR]\n"
    "\n"
    "Writes the five portrait files (kinds 32 to 36) of one source picture.\n"
    "  --number N               portrait resource number (default 1)\n"
    "  --place KIND:X,Y,SCALE   placement of kind 32..36 (default 0,0,1.0)\n"
    "  --auto                   place the kinds without --place from the face\n"
    "  --out DIR                output folder (default BMPOUT, created if missing)\n";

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

}  // namespace

int RunExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  PortraitJob job;
  std::filesystem::path folder = "BMPOUT";
  bool haveSource = false;
  bool automatic = false;
  std::array<bool, kKindCount> placed{};
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      out << kExportUsage;
      return kExitOk;
    }
    const bool takesValue = arg == "--number" || arg == "--place" || arg == "--out";
    if (takesValue && i + 1 >= args.size()) return Usage(err, arg + " needs a value");
    if (arg == "--number") {
      if (!ParseNumber(args[++i], job.number)) return Usage(err, "bad number: " + args[i]);
    } else if (arg == "--place") {
      if (!ParseKindPlacement(args[++i], job, placed))
        return Usage(err, "bad placement: " + args[i]);
    } else if (arg == "--auto") {
      automatic = true;
    } else if (arg == "--out") {
      folder = args[++i];
    } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
      return Usage(err, "unknown option " + arg);
    } else if (haveSource) {
      return Usage(err, "more than one source: " + arg);
    } else {
      job.source = arg;
      haveSource = true;
    }
  }
  if (!haveSource) return Usage(err, "no source picture given");

  for (int i = 0; i < kKindCount; ++i) job.fromFace[i] = automatic && !placed[i];
  std::vector<std::string> notes;
  const auto failure = MakePortrait(job, folder, notes);
  for (const std::string& note : notes) err << job.source.string() << ": " << note << "\n";
  if (failure) {
    err << "visage-cli export: " << FailureLine(*failure) << "\n";
    return kExitFailed;
  }
  for (int i = 0; i < kKindCount; ++i)
    out << (folder / PortraitFileName(kFirstKindNumber + i, job.number)).string() << "\n";
  return kExitOk;
}

}  // namespace visage::cli
