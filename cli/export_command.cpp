/*
 * Makes the portrait files of one source picture. Most options fill the PortraitJob while they are
 * parsed; choices that depend on each other are noted as flags and settled after the last
 * argument, so their order does not matter. RunExport then marks the kinds to place from the face,
 * runs the job, and prints its notes and either the failure or the paths of the files.
 */
#include <ostream>

#include "cli/commands.h"
#include "cli/options.h"
#include "cli/portrait_job.h"
#include "imaging/utf8_path.h"
#include "portrait/make_portrait.h"
#include "portrait/portrait_kinds.h"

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

// Reads "33:10,-5,1.2": kind 33 gives index 33 - 32 = 1, and the text after the colon goes to
// placements[1]. False means malformed text or a kind out of range. A kind given twice keeps the
// last placement.
bool ParseKindPlacement(const std::string& text, PortraitJob& job,
                        std::array<bool, kKindCount>& placed) {
  const auto colon = text.find(':');
  std::int32_t kind = 0;
  // Without the npos test a missing colon would make substr take the whole text as the kind, and
  // colon + 1 would wrap to 0.
  if (colon == std::string::npos || !ParseNumber(text.substr(0, colon), kind)) return false;
  const int index = kind - kFirstKindNumber;
  // Kinds 31 and 37 give -1 and 5, both outside the array, so this comes before any indexing.
  if (index < 0 || index >= kKindCount) return false;
  if (!ParsePlacement(text.substr(colon + 1), job.placements[index])) return false;
  placed[index] = true;
  return true;
}

struct ExportOptions {
  PortraitJob job;
  std::filesystem::path folder = kOutputFolderName;
  bool haveSource = false;
  bool help = false;
  bool automatic = false;
  bool faceGiven = false;
  // Kinds with an explicit --place, which --auto must leave alone.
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
  const std::vector<Option> table = {
      NumberOption(options.job.number),
      {"--place", true,
       [&](const std::string& value) -> std::string {
         if (!ParseKindPlacement(value, options.job, options.placed))
           return "bad placement: " + value;
         return {};
       }},
      {"--auto", false,
       [&](const std::string&) -> std::string {
         options.automatic = true;
         return {};
       }},
      {"--face", true,
       [&](const std::string& value) -> std::string {
         // Only noted here, since --auto may still follow: `--face 2 --auto` is accepted.
         options.faceGiven = true;
         return FaceOption(options.job.faceNumber).take(value);
       }},
      OutOption(options.folder),
  };
  const ParsedArguments parsed =
      ParseArguments(args, table, [&](const std::string& arg) { return TakeSource(arg, options); });
  options.help = parsed.help;
  if (!parsed.problem.empty() || parsed.help) return parsed.problem;
  if (!options.haveSource) return "no source picture given";
  if (options.faceGiven && !options.automatic) return "--face needs --auto";
  return {};
}

}  // namespace

int RunExport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  ExportOptions options;
  if (const std::string problem = ParseExportArgs(args, options); !problem.empty()) {
    return UsageError(err, "export", kExportUsage, problem);
  }
  if (options.help) {
    out << kExportUsage;
    return kExitOk;
  }
  PortraitJob& job = options.job;
  // `--auto --place 34:0,0,1.0` places 32, 33, 35 and 36 from the face and keeps 34 as given, even
  // though that equals the default; without --auto no kind is marked.
  for (int i = 0; i < kKindCount; ++i) job.fromFace[i] = options.automatic && !options.placed[i];
  std::vector<std::string> notes;
  const auto failure = MakeJobPortrait(job, options.folder, notes);
  // Printed before the failure test, so notes gathered by a failed job are not lost.
  for (const std::string& note : notes) err << job.source.string() << ": " << note << "\n";
  if (failure) {
    err << "visage-cli export: " << FailureText(*failure) << "\n";
    return kExitFailed;
  }
  // The names are rebuilt from kind and number, one path per line, and reach `out` only after
  // success.
  for (int i = 0; i < kKindCount; ++i) {
    out << (options.folder / PortraitFileName(kFirstKindNumber + i, options.job.number)).string()
        << "\n";
  }
  return kExitOk;
}

}  // namespace visage::cli
