/*
 * Checks a set of photos and prints what needs a look, without making portraits. RunReview parses
 * into ReviewOptions, expands folders, drops pictures whose number would be too high, and checks
 * the sheet's target before the search. FolderReview then takes the picture list, SearchAll fills
 * in its rows as searches finish, with progress on `err`, and PrintRows writes the finished rows
 * to `out`. Interrupted saves in the output folder are finished before the review is built.
 */
#include <algorithm>
#include <ostream>

#include "cli/commands.h"
#include "cli/folder_inputs.h"
#include "cli/options.h"
#include "cli/portrait_job.h"
#include "cli/review_run.h"
#include "cli/sheet_target.h"
#include "folder/folder_save.h"
#include "imaging/utf8_path.h"
#include "jobs/thread_start.h"
#include "portrait/make_portrait.h"
#include "portrait/resource_number.h"

namespace visage::cli {
namespace {

constexpr const char kReviewUsage[] =
    "usage: visage-cli review SOURCE... [--sheet FILE] [--number N] [--out DIR] [--jobs N]\n"
    "\n"
    "Looks at a folder of photos as 'batch FOLDER' would make them: each SOURCE\n"
    "is a picture or a folder of pictures (BMP, PNG, JPEG..., in name order).\n"
    "The face of every picture is searched on all cores; then one line per\n"
    "photo is printed: its number, its path and what needs a look:\n"
    "  NOFACE          no face found: no portrait\n"
    "  CROWN:32        the top of the head is cut off in these kinds\n"
    "  CHIN:33         the chin is cut off in these kinds\n"
    "  SOFT:35         kinds enlarged above 1.5x: their output looks soft\n"
    "  FACE:1/3:32,34  another face, half the size or more, in these kinds' frames\n"
    "  UNSURE          the face's landmarks are not to be trusted\n"
    "  TILT:18         the head is tilted by this many degrees\n"
    "  TURNED          the face was found only in the picture turned\n"
    "  EXISTS          files of the number are already in the output folder\n"
    "  REPEAT          an earlier photo has the same number\n"
    "  REFUSED         the picture cannot be read; the reason follows\n"
    "and, as a note, not a mark:\n"
    "  (COVER:32,33)   kinds enlarged to cover their frame: the photo ends there\n"
    "  --sheet FILE  also write a contact sheet (PNG): a row per photo with its\n"
    "                five outputs over a checkerboard, its name, number, marks and\n"
    "                note; a sheet taller than 8000 px is cut into pages\n"
    "                FILE-1.png, FILE-2.png ... (the files written are printed)\n"
    "  --number N    number of the first photo (default 1), counting up\n"
    "  --out DIR     the output folder looked at for existing files (default BMPOUT)\n"
    "  --jobs N      pictures worked on at once (default: all cores)\n";

struct ReviewOptions {
  std::vector<std::filesystem::path> sources;
  std::filesystem::path sheet;
  std::filesystem::path out = kOutputFolderName;
  std::int32_t number = 1;
  int jobs = CoreCount();
  bool help = false;
};

// Returns the refusal text, or empty text both for a good command line and for help, so the caller
// must look at options.help next. The option table refers to fields of `options` and fills them
// during parsing.
std::string ParseReviewArgs(const std::vector<std::string>& args, ReviewOptions& options) {
  const std::vector<Option> table = {SheetOption(options.sheet), OutOption(options.out),
                                     NumberOption(options.number), JobsOption(options.jobs)};
  const ParsedArguments parsed = ParseArguments(args, table, [&](const std::string& arg) {
    options.sources.push_back(PathFromUtf8(arg));
    return std::string();
  });
  options.help = parsed.help;
  // Help is settled before the source check, so `review --help` alone is not refused for lacking a
  // source.
  if (!parsed.problem.empty() || parsed.help) return parsed.problem;
  if (options.sources.empty()) return "no folder or picture given";
  return {};
}

// Rows come in the review's order, not in the order the searches ended. The refusal is a fourth
// column present on refused rows alone, so a reader should not expect a fixed number of tabs.
void PrintRows(const FolderReview& review, std::ostream& out) {
  for (const ReviewRow& row : review.rows()) {
    out << row.number << "\t" << EscapedName(row.path.string()) << "\t" << MarkCodes(row);
    if (!row.refusal.empty()) out << "\t" << row.refusal;
    out << "\n";
  }
}

}  // namespace

int RunReview(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  ReviewOptions options;
  if (const std::string problem = ParseReviewArgs(args, options); !problem.empty())
    return UsageError(err, "review", kReviewUsage, problem);
  if (options.help) {
    out << kReviewUsage;
    return kExitOk;
  }
  std::vector<std::string> problems;
  std::vector<std::filesystem::path> pictures = ExpandSources(options.sources, problems);
  for (const std::string& problem : problems) err << "visage-cli review: " << problem << "\n";
  // Pictures whose number would pass the top get none, as in batch.
  const auto room = static_cast<std::size_t>(std::int64_t{kTopResourceNumber} - options.number + 1);
  // `room` is how many numbers are left from the first one up: a first number equal to the top
  // leaves 1, so pictures[0] stays and pictures[1] onward are reported. Reporting comes before the
  // resize, which discards those paths.
  for (std::size_t i = room; i < pictures.size(); ++i) {
    problems.push_back(Utf8FromPath(pictures[i]) + ": " + std::string(kNumberPastTop));
    err << "visage-cli review: " << problems.back() << "\n";
  }
  if (pictures.size() > room) pictures.resize(room);
  if (pictures.empty()) return kExitFailed;
  // Done after the list is cut, since the page names depend on how many pictures remain, and
  // before the list is moved into the review.
  if (!options.sheet.empty()) {
    if (const auto failure = SheetTargetProblem(options.sheet, pictures)) {
      err << "visage-cli review: " << FailureText(*failure) << "\n";
      return kExitFailed;
    }
  }
  if (!SharedFaceFinder().HasLandmarks())
    err << "visage-cli review: " << SharedFaceFinder().LandmarkProblem() << "\n";
  FinishInterruptedSaves(options.out);  // before its numbers' files are looked at
  FolderReview review(std::move(pictures), options.number, options.out);
  const auto failure = SearchAll(review, options.jobs, options.sheet, err);
  // Printed before a sheet failure is handled, so a sheet that could not be written does not cost
  // the search results.
  PrintRows(review, out);
  if (failure) {
    err << "visage-cli review: " << FailureText(*failure) << "\n";
    return kExitFailed;
  }
  // A picture whose only face is turned makes no portrait until it is turned back.
  bool turned = false;
  for (const ReviewRow& row : review.rows()) turned = turned || (row.marks & kMarkTurned);
  // Among the marks, kMarkTurned alone changes the exit code; a row with another mark or a refusal
  // leaves it as it is.
  return problems.empty() && !turned ? kExitOk : kExitFailed;
}

}  // namespace visage::cli
