/*
 * Keeps the rows of a folder under review and works out which of them need a look. An arrived
 * search, another face, new placements, a new number and a save all end in UpdateMarks, which
 * rebuilds a row's marks from its state. The repeated-number bit is the exception: it depends on
 * the other rows, so UpdateRepeats sets it and UpdateMarks only carries it over. Planning a save
 * reads the marks and the saved flag, and the text functions put the same state into words or
 * codes.
 */
#include "folder/folder_review.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <utility>

#include "placing/frame_cover.h"
#include "portrait/output_folder.h"
#include "portrait/saved_files.h"

namespace visage {
namespace {

// Counting stops here, since going one further would overflow the signed number.
constexpr std::int32_t kTopNumber = std::numeric_limits<std::int32_t>::max();

bool Any(const std::array<bool, kKindCount>& kinds) {
  return std::find(kinds.begin(), kinds.end(), true) != kinds.end();
}

std::string KindList(const std::array<bool, kKindCount>& kinds) {
  std::string list;
  for (int i = 0; i < kKindCount; ++i) {
    if (!kinds[i]) continue;
    if (!list.empty()) list += ",";
    list += std::to_string(kFirstKindNumber + i);
  }
  return list;
}

// The kinds whose head is cut at `edge` (HeadEdge).
std::array<bool, kKindCount> CutAt(const FramingCheck& framing, unsigned edge) {
  std::array<bool, kKindCount> kinds{};
  for (int i = 0; i < kKindCount; ++i) kinds[i] = (framing.headCut[i] & edge) != 0;
  return kinds;
}

// The marks of the chosen face: head cut, other faces, unsure, tilted.
unsigned FaceMarks(const ReviewRow& row) {
  // No chosen face means no face marks. The text functions rely on this: they use Face() unchecked
  // once kMarkUncertain or kMarkTilted is set.
  const FaceChoice* face = row.Face();
  if (!face) return 0;
  unsigned marks = 0;
  if (Any(CutAt(row.framing, kCrownCut | kChinCut))) marks |= kMarkHeadCut;
  if (Any(row.framing.otherFace)) marks |= kMarkSeveralFaces;
  if (face->slowDetector || face->face.unsure) marks |= kMarkUncertain;
  if (face->foundTurned || std::abs(face->face.roll) > kTiltDegrees) marks |= kMarkTilted;
  return marks;
}

// Needs a chosen face. The direction is dropped and the angle rounded: a roll of -17.6 gives "18".
std::string TiltDegrees(const ReviewRow& row) {
  return std::to_string(std::lround(std::abs(row.Face()->face.roll)));
}

std::string FaceOfFaces(const ReviewRow& row) {
  return std::to_string(row.face + 1) + "/" + std::to_string(row.faces.size());
}

}  // namespace

FolderReview::FolderReview(std::vector<std::filesystem::path> pictures, std::int32_t firstNumber,
                           std::filesystem::path outputFolder)
    : m_outputFolder(std::move(outputFolder)) {
  m_rows.reserve(pictures.size());
  for (std::filesystem::path& path : pictures) {
    ReviewRow& row = m_rows.emplace_back();
    // The name has to be read before the path is moved from on the next line.
    row.name = path.filename().string();
    row.path = std::move(path);
  }
  // Also gives the rows their first marks, among them those for files already in the output
  // folder.
  Renumber(firstNumber);
}

void FolderReview::Arrive(std::size_t index, PictureSearch search) {
  ReviewRow& row = m_rows.at(index);
  // A second result for the same row replaces the first but is not counted again.
  if (!row.searched) ++m_searched;
  row.searched = true;
  row.refusal = std::move(search.refusal);
  row.faces = std::move(search.faces);
  row.turned = std::move(search.turned);
  row.width = search.width;
  row.height = search.height;
  // Cleared before Choose, because the marks it updates depend on the saved flag.
  row.saved = false;
  Choose(row, 0);
}

// `face` may lie past the end, as 0 does when no face was found. Placements and flags are then
// reset, so nothing of an earlier face remains in the row.
void FolderReview::Choose(ReviewRow& row, std::size_t face) {
  row.face = face;
  if (face < row.faces.size()) {
    const FaceChoice& choice = row.faces[face];
    row.placements = choice.placements;
    row.enlarged = choice.enlarged;
    row.soft = choice.soft;
  } else {
    row.placements = {};
    row.enlarged = {};
    row.soft = {};
  }
  UpdateMarks(row);
}

void FolderReview::UpdateMarks(ReviewRow& row) const {
  // All other bits start from zero, so a mark whose cause is gone disappears.
  unsigned marks = row.marks & kMarkRepeatedNumber;
  if (row.searched && row.refusal.empty() && row.faces.empty())
    marks |= row.turned.empty() ? kMarkNoFace : kMarkTurned;
  // FaceMarks reads row.framing, so this has to be renewed first for the current face and
  // placements.
  row.framing = CheckFraming(row.faces, row.face, row.placements);
  marks |= FaceMarks(row);
  if (Any(row.soft)) marks |= kMarkSoft;
  // A saved row's files are its own.
  if (!row.saved && !ExistingPortraitFiles(m_outputFolder, row.number).empty())
    marks |= kMarkFilesExist;
  row.marks = marks;
}

void FolderReview::Renumber(std::int32_t first) {
  std::int32_t number = first;
  for (ReviewRow& row : m_rows) {
    // Saved files belong to the old number, so a row that gets another one counts as unsaved. A
    // row whose number stays the same keeps its flag.
    if (row.number != number) row.saved = false;
    row.number = number;
    // Starting at 2147483646, three rows get 2147483646, 2147483647 and 2147483647, and the third
    // is marked as a repeat.
    if (number < kTopNumber) ++number;
  }
  UpdateRepeats();
  for (ReviewRow& row : m_rows) UpdateMarks(row);
}

void FolderReview::UpdateRepeats() {
  std::map<std::int32_t, std::size_t> first;
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    ReviewRow& row = m_rows[i];
    // emplace does not replace an existing entry, so the first row with a number stays unmarked
    // and only the later ones are marked.
    const bool repeated = !first.emplace(row.number, i).second;
    row.marks = repeated ? row.marks | kMarkRepeatedNumber : row.marks & ~kMarkRepeatedNumber;
  }
}

std::string FolderReview::SetNumber(std::size_t index, std::int32_t number) {
  ReviewRow& row = m_rows.at(index);
  // Setting the number a row already has changes nothing, and a saved row stays saved.
  if (row.number == number) return {};
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    if (i != index && m_rows[i].number == number)
      return RepeatedNumberText(row, index, m_rows[i], i);
  }
  row.number = number;
  row.saved = false;
  // The number given up may have been repeated further down, so the repeat bits of the whole list
  // are worked out again.
  UpdateRepeats();
  for (ReviewRow& each : m_rows) UpdateMarks(each);
  return {};
}

bool FolderReview::NextFace(std::size_t index) {
  ReviewRow& row = m_rows.at(index);
  if (row.faces.size() < 2) return false;
  row.saved = false;
  // Wraps around: with 3 faces, face 2 is followed by (2 + 1) % 3 = 0. Choose also replaces any
  // placements the user had set.
  Choose(row, (row.face + 1) % row.faces.size());
  return true;
}

void FolderReview::SetPlacements(std::size_t index, const Placements& placements) {
  ReviewRow& row = m_rows.at(index);
  row.placements = placements;
  row.saved = false;
  // The user framed each kind as wanted; only a zoom that looks soft is still worth a mark.
  row.enlarged = {};
  for (int i = 0; i < kKindCount; ++i) row.soft[i] = placements[i].scale > placing::kSoftScale;
  UpdateMarks(row);
}

// With the flag set, UpdateMarks no longer reports the row's files as existing, since this save
// put them there.
std::optional<std::size_t> FolderReview::Saved(std::size_t index) {
  ReviewRow& row = m_rows.at(index);
  row.saved = true;
  UpdateMarks(row);
  return NextAfter(index);
}

std::optional<std::size_t> FolderReview::NextAfter(std::size_t index) const {
  // From row 3 of 5 the order is 4, 0, 1, 2 and at last 3 itself, which the test on `index` turns
  // down. With no rows the loop does not run, so the remainder is never taken by zero.
  for (std::size_t step = 1; step <= m_rows.size(); ++step) {
    const std::size_t i = (index + step) % m_rows.size();
    const ReviewRow& row = m_rows[i];
    // A row still being searched counts, as a face may yet be found in it.
    const bool mayBeSaved = !row.searched || row.CanSave();
    if (!row.saved && mayBeSaved && i != index) return i;
  }
  return std::nullopt;
}

SaveAllPlan FolderReview::PlanSaveAll() const {
  SaveAllPlan plan;
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    const ReviewRow& row = m_rows[i];
    if (row.saved) continue;
    // Tested before CanSave, which is false for these rows as well and would put them among the
    // skipped.
    if (!row.searched) {
      plan.pending.push_back(i);
    } else if (!row.CanSave() || (row.marks & kMarkRepeatedNumber)) {
      plan.skipped.push_back(i);
    } else {
      plan.write.push_back(i);
      // `replace` is thus a part of `write` in the same rising order, which WithoutReplacing
      // depends on.
      if (row.marks & kMarkFilesExist) plan.replace.push_back(i);
    }
  }
  return plan;
}

std::vector<std::size_t> FolderReview::RowsNeedingLook() const {
  std::vector<std::size_t> rows;
  for (std::size_t i = 0; i < m_rows.size(); ++i)
    if (m_rows[i].NeedsLook()) rows.push_back(i);
  return rows;
}

void FolderReview::RefreshFiles() {
  for (ReviewRow& row : m_rows) UpdateMarks(row);
}

SaveAllPlan SaveAllPlan::WithoutReplacing() const {
  SaveAllPlan plan = *this;
  plan.write.clear();
  // Both lists must be sorted. `write` {0, 2, 5} without `replace` {2} leaves {0, 5}.
  std::set_difference(write.begin(), write.end(), replace.begin(), replace.end(),
                      std::back_inserter(plan.write));
  plan.replace.clear();
  return plan;
}

std::string ReplaceManyQuestion(const FolderReview& review, const SaveAllPlan& plan) {
  constexpr std::size_t kNamed = 5;
  std::string numbers;
  // Names at most five numbers; with seven to replace, the text below adds that 2 more follow.
  for (std::size_t i = 0; i < plan.replace.size() && i < kNamed; ++i) {
    if (i > 0) numbers += "、";
    numbers += std::to_string(review.row(plan.replace[i]).number);
  }
  numbers += plan.replace.size() > kNamed
                 ? " 及另外 " + std::to_string(plan.replace.size() - kNamed) + " 个编号的"
                 : std::string(" 的");
  return std::string(kOutputFolderName) + " 中已有编号 " + numbers + "头像文件。\n要替换它们吗？";
}

std::string SaveFreeOnlyQuestion(std::size_t count) {
  return std::string(kNothingSavedText) + "。\n要只保存编号还没有头像文件的 " +
         std::to_string(count) + " 个吗？";
}

std::string RepeatedNumberText(const ReviewRow& row, std::size_t index, const ReviewRow& other,
                               std::size_t otherIndex) {
  return "编号 " + std::to_string(other.number) + " 已由第 " + std::to_string(otherIndex + 1) +
         " 行（" + other.name + "）使用，不能再给第 " + std::to_string(index + 1) + " 行（" +
         row.name + "）";
}

std::string MarkText(const ReviewRow& row) {
  std::string text;
  const auto add = [&text](const std::string& part) {
    if (!text.empty()) text += "；";
    text += part;
  };
  if (!row.refusal.empty()) add("无法读取：" + row.refusal);
  if (row.marks & kMarkNoFace) add("未找到人脸");
  if (row.marks & kMarkTurned) add(row.turned);
  // Crown and chin are reported kind by kind, so one row can add several parts here.
  for (int i = 0; i < kKindCount; ++i) {
    const std::string kind = std::to_string(kFirstKindNumber + i) + " 号：";
    if (row.framing.headCut[i] & kCrownCut) add(kind + "头顶被裁掉");
    if (row.framing.headCut[i] & kChinCut) add(kind + "下巴被裁掉");
  }
  if (row.marks & kMarkSoft) add("发虚：" + KindList(row.soft));
  if (row.marks & kMarkSeveralFaces)
    add("人脸 " + FaceOfFaces(row) + "：另一张脸在 " + KindList(row.framing.otherFace) +
        " 号画框里");
  // When both causes hold, the slower detector is the one named.
  if (row.marks & kMarkUncertain)
    add(row.Face()->slowDetector ? "人脸不确定：仔细寻找才找到" : "人脸不确定：特征点不可靠");
  if (row.marks & kMarkTilted)
    add(row.Face()->foundTurned ? "人脸只在转过的图中找到" : "头部倾斜 " + TiltDegrees(row) + "°");
  if (row.marks & kMarkFilesExist) add(std::string(kOutputFolderName) + " 中已有此编号");
  if (row.marks & kMarkRepeatedNumber) add("编号重复");
  return text;
}

std::string NoteText(const ReviewRow& row) {
  return Any(row.enlarged) ? "放大铺满：" + KindList(row.enlarged) : std::string();
}

std::string ReviewSummary(const FolderReview& review) {
  std::size_t marked = 0, noted = 0;
  for (const ReviewRow& row : review.rows()) {
    // Counted apart from the enlarged rows, so one row can be in both numbers.
    if (row.NeedsLook()) ++marked;
    if (Any(row.enlarged)) ++noted;
  }
  std::string text = "共 " + std::to_string(review.rows().size()) + " 张：需要检查 " +
                     std::to_string(marked) + " 张";
  if (noted > 0)
    text += "；放大铺满 " + std::to_string(noted) + " 张（照片在画框前结束，不算问题）";
  return text;
}

std::string MarkCodes(const ReviewRow& row) {
  std::string codes;
  const auto add = [&codes](const std::string& code) {
    if (!codes.empty()) codes += " ";
    codes += code;
  };
  if (!row.refusal.empty()) add("REFUSED");
  if (row.marks & kMarkNoFace) add("NOFACE");
  if (row.marks & kMarkTurned) add("TURNED");
  if (const auto crown = CutAt(row.framing, kCrownCut); Any(crown)) add("CROWN:" + KindList(crown));
  if (const auto chin = CutAt(row.framing, kChinCut); Any(chin)) add("CHIN:" + KindList(chin));
  if (row.marks & kMarkSoft) add("SOFT:" + KindList(row.soft));
  if (row.marks & kMarkSeveralFaces)
    add("FACE:" + FaceOfFaces(row) + ":" + KindList(row.framing.otherFace));
  if (row.marks & kMarkUncertain) add(row.Face()->slowDetector ? "CAREFUL" : "UNSURE");
  // "TURNED" can stand for either mark but never appears twice: kMarkTurned needs an empty face
  // list, while kMarkTilted needs a chosen face.
  if (row.marks & kMarkTilted) add(row.Face()->foundTurned ? "TURNED" : "TILT:" + TiltDegrees(row));
  if (row.marks & kMarkFilesExist) add("EXISTS");
  if (row.marks & kMarkRepeatedNumber) add("REPEAT");
  if (Any(row.enlarged)) add("(COVER:" + KindList(row.enlarged) + ")");
  return codes;
}

}  // namespace visage
