/*
 * Parses a manifest from a stream into jobs, one for each line that is not blank or a comment. A
 * bad line becomes an entry with an error text instead of ending the read, so the good ones can
 * still be made. Repeated numbers are looked for last, once each line's own errors are known.
 */
#include "cli/manifest.h"

#include <map>
#include <sstream>
#include <string_view>

#include "portrait/source_path.h"

namespace visage::cli {
namespace {

// Keeps empty fields, so a trailing tab adds one and changes the count that ParseLine checks.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

std::string ParseLine(const std::string& line, const std::filesystem::path& baseFolder,
                      PortraitJob& job) {
  const std::vector<std::string> fields = SplitTabs(line);
  // 2 + 5 kinds = 7: placements are given for all kinds or for none.
  if (fields.size() != 2 && fields.size() != 2 + kKindCount)
    return "expected 2 or 7 tab-separated fields, found " + std::to_string(fields.size());
  ResolvedSource source = ResolveSource(baseFolder, fields[0]);
  if (!source.error.empty()) return source.error;
  job.source = std::move(source.path);
  if (!ParseNumber(fields[1], job.number)) return "bad number '" + fields[1] + "'";
  if (fields.size() == 2) {
    job.fromFace.fill(true);
    return {};
  }
  for (int i = 0; i < kKindCount; ++i) {
    if (!ParsePlacement(fields[2 + i], job.placements[i]))
      return "bad placement '" + fields[2 + i] + "' for kind " + std::to_string(32 + i);
  }
  return {};
}

// Refuses a line whose number an earlier good line already has, naming both:
// the five files of one number must come from one line.
void RefuseRepeatedNumbers(std::vector<ManifestLine>& lines) {
  std::map<std::int32_t, int> firstLine;
  for (ManifestLine& line : lines) {
    // A bad line claims no number, so a later good line may use it.
    if (!line.error.empty()) continue;
    const auto [first, isNew] = firstLine.emplace(line.job.number, line.lineNumber);
    if (!isNew) {
      line.error = "number " + std::to_string(line.job.number) + " is already made by line " +
                   std::to_string(first->second) + "; line " + std::to_string(line.lineNumber) +
                   " is skipped";
    }
  }
}

}  // namespace

std::vector<ManifestLine> ReadManifest(std::istream& in, const std::filesystem::path& baseFolder) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  std::vector<ManifestLine> lines;
  std::string line;
  // Skipped lines count too, so the number matches the one an editor shows.
  for (int number = 1; std::getline(in, line); ++number) {
    if (number == 1 && line.starts_with(kByteOrderMark)) line.erase(0, kByteOrderMark.size());
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The byte-order mark and the carriage return must be gone by now, or a '#' on the first line
    // would be missed and a lone "\r" would not count as blank. The blank test comes first so that
    // line[0] exists.
    if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#') continue;
    ManifestLine entry;
    entry.lineNumber = number;
    entry.error = ParseLine(line, baseFolder, entry.job);
    lines.push_back(std::move(entry));
  }
  RefuseRepeatedNumbers(lines);
  return lines;
}

}  // namespace visage::cli
