#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folder/framing_check.h"

namespace visage {

// What looking at one picture of a folder gave.
struct PictureSearch {
  std::string refusal;            // not empty: the picture is refused, and why
  std::vector<FaceChoice> faces;  // the most confident first; empty: no face
  std::int32_t width = 0;         // of the decoded picture
  std::int32_t height = 0;
  std::string turned = {};  // no upright face, only a turned one: what to say
};

// Why a row needs a look; a row carries any of them at once. A kind enlarged
// to cover its frame (the picture ends there) is a note, not a mark.
enum ReviewMark : unsigned {
  kMarkNoFace = 1u << 0,
  kMarkSeveralFaces = 1u << 1,    // another face of half the size or more in a kind's frame
  kMarkHeadCut = 1u << 2,         // crown or chin outside a whole-head kind's frame
  kMarkSoft = 1u << 3,            // a kind enlarged above 1.5x
  kMarkFilesExist = 1u << 4,      // files of its number are in the output folder
  kMarkRepeatedNumber = 1u << 5,  // an earlier row has its number (only at the top of the range)
  kMarkUncertain = 1u << 6,       // found by the slower detector, or landmarks unsure
  kMarkTilted = 1u << 7,          // the head rolled past kTiltDegrees, or found only turned
  kMarkTurned = 1u << 8,          // no upright face, only a turned one
};

// One photo of the folder.
struct ReviewRow {
  std::filesystem::path path;
  std::string name;  // the file's name, as shown
  std::int32_t number = 1;
  bool searched = false;  // its search has come back
  std::string refusal;    // not empty: the picture is refused, and why
  std::vector<FaceChoice> faces;
  std::string turned;       // see PictureSearch
  std::size_t face = 0;     // the chosen one of `faces`
  Placements placements{};  // what a save writes: the chosen face's, or the user's own
  std::array<bool, kKindCount> enlarged{};
  std::array<bool, kKindCount> soft{};
  FramingCheck framing;  // of the chosen face with `placements`
  std::int32_t width = 0;
  std::int32_t height = 0;
  unsigned marks = 0;  // ReviewMark bits
  bool saved = false;

  // Saving it would write a portrait: searched, not refused, a face found.
  bool CanSave() const { return searched && refusal.empty() && !faces.empty(); }
  // A mark or a refusal; a note alone is no reason to look.
  bool NeedsLook() const { return !refusal.empty() || marks != 0; }
  // The chosen face, when there is one.
  const FaceChoice* Face() const { return face < faces.size() ? &faces[face] : nullptr; }
};

// What "save all" would do.
struct SaveAllPlan {
  std::vector<std::size_t> write;    // rows not yet saved, in order
  std::vector<std::size_t> skipped;  // no face found, refused, or a repeated number
  std::vector<std::size_t> pending;  // not searched yet
  std::vector<std::size_t> replace;  // of `write`, the rows whose numbers already have files

  // The same plan without the rows whose numbers have files.
  SaveAllPlan WithoutReplacing() const;
};

// The rows of a folder under review: one per photo, numbered from a start
// number up, marked where they need a look. Search results arrive in any
// order; nothing here touches a picture. Not thread-safe: one thread owns it.
class FolderReview {
 public:
  // `pictures` in the order they are shown; `outputFolder` is where the
  // portraits go (BMPOUT), looked at for numbers that already have files.
  FolderReview(std::vector<std::filesystem::path> pictures, std::int32_t firstNumber,
               std::filesystem::path outputFolder);

  const std::vector<ReviewRow>& rows() const { return m_rows; }
  const ReviewRow& row(std::size_t index) const { return m_rows.at(index); }
  std::size_t SearchedCount() const { return m_searched; }
  const std::filesystem::path& outputFolder() const { return m_outputFolder; }

  // Takes the search of row `index`: its faces, the first one chosen.
  void Arrive(std::size_t index, PictureSearch search);

  // The first row takes `first`, the next rows count up; counting stays at
  // 2147483647, where the later rows are marked as repeating a number.
  void Renumber(std::int32_t first);
  // Gives row `index` a number of its own; a number another row has is
  // refused, and the text names both rows. Empty when taken.
  std::string SetNumber(std::size_t index, std::int32_t number);

  // Moves row `index` on to its next face (after the last, the first again);
  // false when it has fewer than two.
  bool NextFace(std::size_t index);
  // Takes placements the user set for row `index`.
  void SetPlacements(std::size_t index, const Placements& placements);
  // Row `index` is saved with its placements; returns the next row to look at.
  std::optional<std::size_t> Saved(std::size_t index);
  // The first row after `index` (then from the top) not yet saved that may
  // still be saved; nothing when there is none.
  std::optional<std::size_t> NextAfter(std::size_t index) const;

  SaveAllPlan PlanSaveAll() const;
  // The rows that need a look, in order.
  std::vector<std::size_t> RowsNeedingLook() const;
  // Looks again at which numbers already have files.
  void RefreshFiles();

 private:
  void Choose(ReviewRow& row, std::size_t face);
  void UpdateMarks(ReviewRow& row) const;
  void UpdateRepeats();

  std::vector<ReviewRow> m_rows;
  std::filesystem::path m_outputFolder;
  std::size_t m_searched = 0;
};

// The question asked once before "save all" replaces the files of the
// numbers of `plan.replace`: the first few named, and how many more.
std::string ReplaceManyQuestion(const FolderReview& review, const SaveAllPlan& plan);

// Said when that question is answered no.
inline constexpr std::string_view kNothingSavedText = "没有保存任何头像";
// What is asked then, when `count` rows have numbers without files.
std::string SaveFreeOnlyQuestion(std::size_t count);

// The refusal of a number that row `other` already has.
std::string RepeatedNumberText(const ReviewRow& row, std::size_t index, const ReviewRow& other,
                               std::size_t otherIndex);

// What a row's marks say, in the words of the list and the contact sheet
// ("32 号：头顶被裁掉；发虚：35；…"), its refusal included; empty when it
// needs no look.
std::string MarkText(const ReviewRow& row);

// The row's quiet note: the kinds enlarged to cover their frames because the
// picture ends there ("放大铺满：32,33"); empty when none was.
std::string NoteText(const ReviewRow& row);

// The folder at a glance, once every row is searched: "共 64 张：需要检查 5 张；
// 放大铺满 63 张（照片在画框前结束，不算问题）".
std::string ReviewSummary(const FolderReview& review);

// A short ASCII code for each mark a row carries ("NOFACE CROWN:32 SOFT:35
// FACES:32,34 UNSURE TILT:18 TURNED EXISTS REPEAT"), then the note in
// parentheses ("(COVER:32,33)"), for terminals.
std::string MarkCodes(const ReviewRow& row);

}  // namespace visage
