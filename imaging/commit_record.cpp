/*
 * Lets a group of renames be finished after the process making them has died. The writer lists the
 * renames in a text record before starting; a later scan of the folder parses each record, carries
 * out what a dead owner left undone and then deletes the record. The owner's process id, read from
 * the record's file name, decides both whether it is dead and which temporaries the record may
 * name.
 */
#include "imaging/commit_record.h"

#include <atomic>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "imaging/file_writes.h"
#include "imaging/replace_file.h"
#include "imaging/temporary_files.h"

namespace visage {
namespace {

constexpr std::string_view kFirstLine = "visage-commit 1";
constexpr std::string_view kLastLine = "end";
constexpr std::string_view kRecordSuffix = ".commit";
// Together with the process id in the file name, keeps records written by several threads apart.
std::atomic<unsigned> g_recordCount{0};

std::string Utf8(const std::filesystem::path& name) {
  const std::u8string text = name.u8string();
  return {text.begin(), text.end()};
}

std::filesystem::path FromUtf8(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// A name that stays in the folder: one component, no line breaks or tabs.
bool PlainName(const std::string& name) {
  // The colon rules out Windows drive prefixes and alternate data streams.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\\t\n\r:") == std::string::npos;
}

std::string RecordText(std::span<const PendingRename> renames) {
  std::string text(kFirstLine);
  text += '\n';
  for (const PendingRename& rename : renames) {
    text += Utf8(rename.temporary) + '\t' + Utf8(rename.final) + '\n';
  }
  text += kLastLine;
  text += '\n';
  return text;
}

// Renames what the record at `record` names and is still there; true when
// none failed.
bool RollForward(const std::filesystem::path& folder, const std::vector<PendingRename>& renames) {
  bool done = true;
  for (const PendingRename& rename : renames) {
    const int err = RenameReplacing(folder / rename.temporary, folder / rename.final);
    done = done && (err == 0 || err == ENOENT);  // ENOENT: renamed before the process died
  }
  // The sync stands first in the expression, so the renames that succeeded are synced even when
  // another failed.
  return SyncFolderError(folder) == 0 && done;
}

}  // namespace

bool WriteCommitRecord(const std::filesystem::path& folder, std::span<const PendingRename> renames,
                       std::filesystem::path& record, Failure* error) {
  record = folder / (".visage-" + std::to_string(CurrentProcessId()) + "-" +
                     std::to_string(g_recordCount.fetch_add(1)) + std::string(kRecordSuffix));
  // Refuses names the line format cannot carry before anything is written: a tab or line break
  // would be read back as a separator.
  for (const PendingRename& rename : renames) {
    if (!PlainName(Utf8(rename.temporary)) || !PlainName(Utf8(rename.final))) {
      if (error != nullptr) *error = {(folder / rename.final).string(), "文件名无法记录"};
      return false;
    }
  }
  const std::string text = RecordText(renames);
  const std::span<const std::uint8_t> parts[] = {
      {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}};
  StagedFile staged;
  return staged.Write(record, parts, error) && staged.Place(error, FolderSync::kEach);
}

std::vector<PendingRename> ReadCommitRecord(const std::filesystem::path& record) {
  const std::uint64_t owner = WriterOf(record.filename().string(), kRecordSuffix);
  std::ifstream in(record, std::ios::binary);
  std::string line;
  if (owner == 0 || !in || !std::getline(in, line) || line != kFirstLine) return {};
  std::vector<PendingRename> renames;
  while (std::getline(in, line)) {
    // Nothing may follow the end line, and a record without one falls out of the loop as invalid.
    if (line == kLastLine)
      return in.peek() == std::char_traits<char>::eof() ? renames : std::vector<PendingRename>{};
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) return {};
    const std::string temporary = line.substr(0, tab), final = line.substr(tab + 1);
    // Splitting at the first tab leaves a second one in the final name, where PlainName rejects
    // it; one bad line voids the whole record.
    if (!PlainName(temporary) || !PlainName(final) || WriterOf(temporary, ".tmp") != owner) {
      return {};
    }
    renames.push_back({FromUtf8(temporary), FromUtf8(final)});
  }
  return {};  // cut short
}

void FinishDeadCommits(const std::filesystem::path& folder,
                       std::vector<std::filesystem::path>& named) {
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    const std::uint64_t owner = WriterOf(it->path().filename().string(), kRecordSuffix);
    if (owner == 0) continue;
    const std::vector<PendingRename> renames = ReadCommitRecord(it->path());
    // This process's own records count as live, since another thread may still be renaming.
    const bool live = owner == CurrentProcessId() || ProcessRuns(owner);
    // A dead owner's invalid record yields no renames, so it is removed once the folder sync
    // succeeds.
    if (!live && RollForward(folder, renames)) {
      std::error_code ignored;  // another writer may have finished it first
      std::filesystem::remove(it->path(), ignored);
      continue;
    }
    for (const PendingRename& rename : renames) named.push_back(rename.temporary);
  }
}

}  // namespace visage
