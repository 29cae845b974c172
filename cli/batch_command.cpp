#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <ostream>
#include <system_error>
#include <thread>

#include "cli/batch_inputs.h"
#include "cli/commands.h"
#include "cli/folder_inputs.h"
#include "cli/manifest.h"
#include "imaging/utf8_path.h"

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

int Usage(std::ostream& err, const std::string& problem) {
  err << "visage-cli batch: " << problem << "\n" << kBatchUsage;
  return kExitUsage;
}

int CoreCount() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

struct BatchOptions {
  std::vector<std::filesystem::path> inputs;
  std::filesystem::path folder = "BMPOUT";
  int jobs = CoreCount();
  std::int32_t number = 1;  // of a picture folder's first picture
  bool help = false;
};

// Makes every good line's portrait on `jobs` threads, reporting each line as
// it finishes; returns how many failed.
int RunLines(const std::vector<ManifestLine>& lines, const BatchOptions& options,
             std::ostream& err) {
  std::atomic<std::size_t> next{0};
  std::atomic<int> failed{0};
  std::mutex report;
  std::size_t done = 0;
  auto worker = [&] {
    for (std::size_t i; (i = next++) < lines.size();) {
      const ManifestLine& line = lines[i];
      std::string problem = line.error;
      std::vector<std::string> notes;
      if (problem.empty()) {
        if (const auto failure = MakePortrait(line.job, options.folder, notes)) {
          problem = FailureLine(*failure);
        }
      }
      if (!problem.empty()) ++failed;
      const std::lock_guard lock(report);
      err << "[" << ++done << "/" << lines.size() << "] " << line.origin << ": "
          << (problem.empty() ? "ok" : problem);
      for (const std::string& note : notes) err << "; " << note;
      err << "\n";
    }
  };
  const int threads = std::min<int>(options.jobs, static_cast<int>(lines.size()));
  std::vector<std::thread> pool;
  try {
    for (int t = 1; t < threads; ++t) pool.emplace_back(worker);
  } catch (const std::system_error&) {
    // The batch runs on the threads it got, this one at least.
  }
  worker();
  for (std::thread& thread : pool) thread.join();
  return failed;
}

std::string TakeInput(const std::string& arg, BatchOptions& options) {
  if (arg.empty()) return "empty input name";
  options.inputs.push_back(PathFromUtf8(arg));
  return {};
}

// Reads the arguments into `options`; why they are refused, or empty.
std::string ParseBatchArgs(const std::vector<std::string>& args, BatchOptions& options) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      for (++i; i < args.size(); ++i) {
        if (std::string problem = TakeInput(args[i], options); !problem.empty()) return problem;
      }
      break;
    }
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      return {};
    }
    if ((arg == "--out" || arg == "--jobs" || arg == "--number") && i + 1 >= args.size())
      return arg + " needs a value";
    if (arg == "--out") {
      options.folder = PathFromUtf8(args[++i]);
      if (options.folder.empty()) return "--out needs a folder name";
    } else if (arg == "--jobs") {
      std::int32_t jobs = 0;
      if (!ParseNumber(args[++i], jobs) || jobs < 1) return "bad job count: " + args[i];
      options.jobs = std::min(jobs, CoreCount());
    } else if (arg == "--number") {
      if (!ParseNumber(args[++i], options.number)) return "bad number: " + args[i];
    } else if (!arg.empty() && arg[0] == '-') {
      return "unknown option " + arg;
    } else if (std::string problem = TakeInput(arg, options); !problem.empty()) {
      return problem;
    }
  }
  if (!options.help && options.inputs.empty()) return "no manifest or recipe given";
  return {};
}

}  // namespace

int RunBatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  BatchOptions options;
  if (const std::string problem = ParseBatchArgs(args, options); !problem.empty()) {
    return Usage(err, problem);
  }
  if (options.help) {
    out << kBatchUsage;
    return kExitOk;
  }
  std::vector<ManifestLine> lines;
  std::int64_t pictureNumber = options.number;
  for (const auto& input : options.inputs) {
    std::string error;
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
  out << lines.size() - failed << " of " << lines.size() << " portraits written";
  if (failed) out << ", " << failed << " failed";
  out << "\n";
  return failed ? kExitFailed : kExitOk;
}

}  // namespace visage::cli
