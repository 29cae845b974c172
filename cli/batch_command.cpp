/*
 * Runs a batch in three stages: parse the arguments, turn the inputs into one flat list of jobs,
 * make the jobs on a pool of threads. An input that cannot be read stays in the list as a job with
 * an error text, so it is reported and counted like a portrait that failed. Numbers are compared
 * across inputs once the list is complete and before the threads start. The threads only read the
 * list; they share the failure count, the progress count and `err`.
 */
#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <ostream>

#include "cli/batch_inputs.h"
#include "cli/commands.h"
#include "cli/folder_inputs.h"
#include "cli/manifest.h"
#include "cli/options.h"
#include "imaging/utf8_path.h"
#include "jobs/folder_pool.h"
#include "jobs/thread_start.h"
#include "portrait/make_portrait.h"

namespace visage::cli {
namespace {

constexpr const char kBatchUsage[] =
    "usage: visage-cli batch INPUT... [--number N] [--out DIR] [--jobs N]\n"
    "\n"
    "Each INPUT is a manifest, a recipe file (*.json, as a save writes into\n"
    "BMPOUT/recipes), a folder of recipe files, or a folder of pictures (one\n"
    "without recipe files): each of its pictures (BMP, PNG, JPEG..., in name\n"
    "order) makes a portrait placed from the face, numbered from --number up;\n"
    "a picture without a face is reported and keeps its number unused.\n"
    "Makes one portrait per manifest line: SOURCE, NUMBER, then the placements\n"
    "X,Y,SCALE of kinds 32 to 36, separated by tabs; a line with only SOURCE and\n"
    "NUMBER is placed from the face. Blank lines and lines\n"
    "starting with '#' are skipped; relative sources are taken from the\n"
    "manifest's folder, as a recipe's from the recipe's.\n"
    "  --number N   number of the first picture of the folders (default 1)\n"
    "  --out DIR    output folder (default BMPOUT, created if missing)\n"
    "  --jobs N     portraits made at once (default: all cores; more than the\n"
    "               cores are capped to the number of cores)\n"
    "  --           ends the options: what follows are inputs\n";

struct BatchOptions {
  std::vector<std::filesystem::path> inputs;
  std::filesystem::path folder = kOutputFolderName;
  int jobs = CoreCount();
  std::int32_t number = 1;  // of a picture folder's first picture
  bool help = false;
};

// Makes every good line's portrait on `jobs` threads, reporting each line as
// it finishes; returns how many failed.
int RunLines(const std::vector<ManifestLine>& lines, const BatchOptions& options,
             std::ostream& err) {
  // Atomic because it is raised before the lock is taken; `done` is a plain integer, as it changes
  // only under `report`.
  std::atomic<int> failed{0};
  std::mutex report;
  std::size_t done = 0;
  const auto reportLine = [&](std::size_t i, const std::string& problem,
                              const std::vector<std::string>& notes) {
    if (!problem.empty()) ++failed;
    // Held for the whole line, so lines of different threads do not mix and the counter rises in
    // print order: [1/5], [2/5].
    const std::lock_guard lock(report);
    err << "[" << ++done << "/" << lines.size() << "] " << lines[i].origin << ": "
        << (problem.empty() ? "ok" : problem);
    for (const std::string& note : notes) err << "; " << note;
    err << "\n";
  };
  // Both callbacks hold references to locals of this function, so the pool must be waited for
  // before `failed` is read and returned.
  FolderPool pool(
      lines.size(), options.jobs,
      [&](std::size_t i) {
        const ManifestLine& line = lines[i];
        // A line that already has an error skips the making but is still reported and counted as
        // failed.
        std::string problem = line.error;
        std::vector<std::string> notes;
        if (problem.empty())
          if (const auto failure = MakeJobPortrait(line.job, options.folder, notes))
            problem = FailureText(*failure);
        reportLine(i, problem, notes);
      },
      [&](std::size_t i, const std::string& what) { reportLine(i, what, {}); });
  pool.Wait();
  return failed;
}

std::string TakeInput(const std::string& arg, BatchOptions& options) {
  if (arg.empty()) return "empty input name";
  options.inputs.push_back(PathFromUtf8(arg));
  return {};
}

// Reads the arguments into `options`; why they are refused, or empty.
std::string ParseBatchArgs(const std::vector<std::string>& args, BatchOptions& options) {
  const std::vector<Option> table = {NumberOption(options.number), OutOption(options.folder),
                                     JobsOption(options.jobs)};
  const ParsedArguments parsed =
      ParseArguments(args, table, [&](const std::string& arg) { return TakeInput(arg, options); });
  options.help = parsed.help;
  // Help ends the checks here, so `batch --help` is not refused for naming no input.
  if (!parsed.problem.empty() || parsed.help) return parsed.problem;
  if (options.inputs.empty()) return "no manifest or recipe given";
  return {};
}

}  // namespace

int RunBatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  BatchOptions options;
  if (const std::string problem = ParseBatchArgs(args, options); !problem.empty()) {
    return UsageError(err, "batch", kBatchUsage, problem);
  }
  if (options.help) {
    out << kBatchUsage;
    return kExitOk;
  }
  std::vector<ManifestLine> lines;
  // Wider than the option's 32 bits, so counting past 2147483647 does not overflow and
  // PictureFolderJobs can refuse those pictures.
  std::int64_t pictureNumber = options.number;
  for (const auto& input : options.inputs) {
    std::string error;
    // Only picture folders move `pictureNumber` on: with --number 10, folders of 3 and 2 pictures
    // take 10 to 12 and 13 to 14, whatever manifests stand between them.
    auto more = IsPictureFolder(input) ? PictureFolderJobs(input, pictureNumber, error)
                                       : ReadBatchInput(input, error);
    if (!error.empty()) {
      // An input that cannot be read is one failed job; the others go on.
      ManifestLine unreadable;
      unreadable.origin = input.string();
      unreadable.error = std::move(error);
      lines.push_back(std::move(unreadable));
      continue;
    }
    lines.insert(lines.end(), std::make_move_iterator(more.begin()),
                 std::make_move_iterator(more.end()));
  }
  RefuseNumbersRepeatedAcrossInputs(lines);
  const int failed = RunLines(lines, options, err);
  // An empty list, as from a manifest of comments alone, prints "0 of 0" and counts as success.
  out << lines.size() - failed << " of " << lines.size() << " portraits written";
  if (failed) out << ", " << failed << " failed";
  out << "\n";
  return failed ? kExitFailed : kExitOk;
}

}  // namespace visage::cli
