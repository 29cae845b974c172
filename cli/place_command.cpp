/*
 * Prints one manifest line per source whose face was found. RunPlace parses the arguments, expands
 * folders into pictures, checks the sheet's target, then calls PlaceSource for each picture in
 * order and writes its line to `out`, while notes and refusals go to `err`. A refused source does
 * not stop the run but makes the exit code a failure. The contact sheet, when asked for, comes
 * last, from a separate search of the pictures through SearchAll.
 */
#include <limits>
#include <ostream>

#include "cli/commands.h"
#include "cli/folder_inputs.h"
#include "cli/options.h"
#include "cli/portrait_job.h"
#include "cli/review_run.h"
#include "cli/sheet_target.h"
#include "imaging/file_io.h"
#include "imaging/utf8_path.h"
#include "jobs/thread_start.h"
#include "placing/face_finder.h"
#include "placing/placing_messages.h"
#include "portrait/make_portrait.h"
#include "portrait/proposed_placements.h"
#include "portrait/resource_number.h"
#include "portrait/source_path.h"
#include "portrait/source_picture.h"

namespace visage::cli {
namespace {

constexpr const char kPlaceUsage[] =
    "usage: visage-cli place SOURCE... [--number N] [--face N] [--sheet FILE]\n"
    "\n"
    "A SOURCE may be a folder: its pictures (BMP, PNG, JPEG..., in name order).\n"
    "Finds the face in each source picture and prints its batch manifest line:\n"
    "the source (as an absolute path), its number and the five placements of\n"
    "kinds 32 to 36, tab-separated, ready for 'visage-cli batch'. Sources without\n"
    "a face are reported on standard error and keep their number unused.\n"
    "  --number N   number of the first source (default 1), counting up\n"
    "  --face N     place from the Nth face by the detector's confidence (default 1,\n"
    "               the most confident); a source with fewer faces says how many it has\n"
    "  --sheet FILE also write a contact sheet (PNG) of the sources, as\n"
    "               'visage-cli review --sheet' does\n";

// The manifest line of one source, or the reason there is none. The line
// names the file that was read: the argument as the system resolves it.
std::string PlaceSource(const std::string& argument, std::int32_t number, int faceNumber,
                        std::string& line, std::vector<std::string>& notes) {
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  if (error) return "无法确定当前文件夹：" + SystemReason(error);
  const ResolvedSource source = ResolveSource(here, argument);
  if (!source.error.empty()) return source.error;
  const std::string path = Utf8FromPath(source.path);
  // The manifest is tab-separated with one line per source, so a path holding a tab or a line
  // break would split its fields. This is checked before the picture is decoded.
  if (path.find_first_of("\t\r\n") != std::string::npos)
    return "路径含有制表符或换行，不能写入清单";
  SourcePicture picture;
  if (const auto failure = LoadSourcePicture(source.path, picture, /*alphaImage=*/false))
    return failure->reason;
  if (!picture.note.empty()) notes.push_back(picture.note);
  const placing::Proposal proposal = ProposeForSource(
      {picture.colorBmp.data(), picture.colorBmp.size()}, SharedFaceFinder(), notes, faceNumber);
  // ProposeForSource adds no notes when nothing is found, so the first note is returned here as
  // the reason, and `line` stays empty.
  if (!proposal.found) return placing::ProposalNotes(proposal)[0];
  line = path + "\t" + std::to_string(number);
  for (const Placement& placement : ProposedPlacements(proposal))
    line += "\t" + FormatPlacement(placement);
  return {};
}

}  // namespace

int RunPlace(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::vector<std::filesystem::path> sources;
  std::int32_t number = 1;
  std::filesystem::path sheet;
  int faceNumber = 1;
  const std::vector<Option> table = {NumberOption(number), SheetOption(sheet),
                                     FaceOption(faceNumber)};
  const ParsedArguments parsed = ParseArguments(args, table, [&](const std::string& arg) {
    sources.push_back(PathFromUtf8(arg));
    return std::string();
  });
  if (parsed.help) {
    out << kPlaceUsage;
    return kExitOk;
  }
  if (!parsed.problem.empty()) return UsageError(err, "place", kPlaceUsage, parsed.problem);
  if (sources.empty()) return UsageError(err, "place", kPlaceUsage, "no source picture given");
  std::vector<std::string> problems;
  // A folder becomes its pictures here, so the numbers below count pictures rather than arguments.
  sources = ExpandSources(sources, problems);
  for (const std::string& problem : problems) err << "visage-cli place: " << problem << "\n";
  if (!sheet.empty()) {
    if (const auto failure = SheetTargetProblem(sheet, sources)) {
      err << "visage-cli place: " << FailureText(*failure) << "\n";
      return kExitFailed;
    }
  }

  if (!SharedFaceFinder().HasLandmarks())
    err << "visage-cli place: " << SharedFaceFinder().LandmarkProblem() << "\n";
  int failed = 0;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    // Added in 64 bits, as the sum can pass the 32-bit top: 2147483647 plus index 1 gives
    // 2147483648, which is refused instead of overflowing. The number follows the index, so with a
    // start of 10 and a second source that fails, the third still gets 12.
    const std::int64_t wide = static_cast<std::int64_t>(number) + static_cast<std::int64_t>(i);
    std::string line, problem;
    std::vector<std::string> notes;
    if (wide > std::numeric_limits<std::int32_t>::max())
      problem = kNumberPastTop;
    else
      problem = PlaceSource(Utf8FromPath(sources[i]), static_cast<std::int32_t>(wide), faceNumber,
                            line, notes);
    for (const std::string& note : notes) err << Utf8FromPath(sources[i]) << ": " << note << "\n";
    if (!problem.empty()) {
      err << Utf8FromPath(sources[i]) << ": " << problem << "\n";
      ++failed;
      continue;
    }
    // Flushed per line, so a program reading from a pipe gets each result before the next search
    // starts.
    out << line << "\n" << std::flush;
  }
  // Every expanded source gets a sheet row, those refused above included, so the row count is
  // sources.size().
  if (!sheet.empty() && !sources.empty()) {
    FolderReview review(sources, number, kOutputFolderName);
    std::ostream quiet(nullptr);  // place has reported each source already
    // SearchAll's own line naming the sheet files is swallowed by `quiet` as well, which is why it
    // is written again below.
    if (const auto failure = SearchAll(review, CoreCount(), sheet, quiet)) {
      err << "visage-cli place: " << FailureText(*failure) << "\n";
      return kExitFailed;
    }
    err << SheetFilesText(sheet, sources.size()) << "\n";
  }
  // Paths that ExpandSources reported count as failures even when every remaining source got its
  // line.
  return failed || !problems.empty() ? kExitFailed : kExitOk;
}

}  // namespace visage::cli
