#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "folder/folder_pictures.h"
#include "folder/folder_review.h"
#include "folder/folder_search.h"
#include "folder/output_numbers.h"
#include "placing/shared_face_finder.h"
#include "portrait/export_pipeline.h"
#include "review_fixtures.h"

namespace visage::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kFace = fs::path(VISAGE_PLACING_FIXTURES) / "astronaut_face.bmp";

class ReviewMarksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() /
            ("visage-marks-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir / "BMPOUT");
  }
  void TearDown() override { fs::remove_all(m_dir); }

  // The rows of `folder`, searched with the real face finder.
  FolderReview Searched(const fs::path& folder) {
    FolderReview review(*ListFolderPictures(folder), 1, m_dir / "BMPOUT");
    for (std::size_t i = 0; i < review.rows().size(); ++i)
      review.Arrive(i, SearchPicture(review.row(i).path, *placing::SharedFaceFinder()));
    return review;
  }

  fs::path m_dir;
};

TEST_F(ReviewMarksTest, FixtureRowsCarryTheMarksThatMatterAndNoOthers) {
  const std::vector<FixtureRow> expected = WriteReviewFixtures(kFace, m_dir / "photos");
  const FolderReview review = Searched(m_dir / "photos");
  ASSERT_EQ(review.rows().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const ReviewRow& row = review.row(i);
    SCOPED_TRACE(row.name + ": " + MarkText(row) + " / " + NoteText(row));
    std::cout << row.name << ": " << MarkText(row) << " / " << NoteText(row) << "\n";
    EXPECT_EQ(row.name, expected[i].name);
    EXPECT_EQ(row.marks & expected[i].must, expected[i].must);
    EXPECT_EQ(row.marks & expected[i].mustNot, 0u);
    EXPECT_NE(MarkText(row).find(expected[i].words), std::string::npos);
    EXPECT_EQ(row.NeedsLook(), expected[i].must != 0);
  }
  // The photo that ends at the chest has its whole-head kinds enlarged: a
  // note in its row, never a mark.
  EXPECT_EQ(NoteText(review.row(0)), "放大铺满：33");
  EXPECT_EQ(MarkText(review.row(0)), "");
  // Cut at the hair: the crown, in both whole-head kinds, and not the chin.
  EXPECT_EQ(review.row(1).framing.headCut[0], unsigned{kCrownCut});
  EXPECT_EQ(MarkCodes(review.row(1)).rfind("CROWN:32", 0), 0u) << MarkCodes(review.row(1));
}

TEST_F(ReviewMarksTest, AtMostOneRowInSevenOfAnOrdinaryFolderIsMarked) {
  const std::vector<std::string> names = WriteOrdinaryFolder(kFace, m_dir / "ordinary");
  const FolderReview review = Searched(m_dir / "ordinary");
  ASSERT_EQ(review.rows().size(), names.size());
  std::size_t marked = 0;
  for (const ReviewRow& row : review.rows()) {
    if (row.NeedsLook()) ++marked;
    EXPECT_FALSE(row.NeedsLook()) << row.name << ": " << MarkText(row);
  }
  EXPECT_LE(marked * 100, review.rows().size() * 15);
  std::cout << "[ marked ] " << marked << " of " << review.rows().size() << "\n";
}

// The user's own placements are measured as the proposal's are: the head
// pushed out of the frame, another face moved into it.
TEST_F(ReviewMarksTest, ThePlacementsOnShowAreMeasured) {
  FaceChoice first, second;
  first.face = {100, 200, 150};   // brow, chin, centre
  second.face = {100, 160, 420};  // 0.6 of the first's height
  for (int i = 0; i < kKindCount; ++i) first.placements[i] = second.placements[i] = {0, 0, 1.0f};
  FolderReview review({"/p/a.jpg"}, 1, m_dir / "BMPOUT");
  review.Arrive(0, {"", {first, second}, 1000, 1000});
  // Kind 32 (480 x 480) at 1x from the top-left: the crown (100 - 80) is in,
  // and so is the other face's middle (420, 130).
  EXPECT_EQ(review.row(0).framing.headCut[0], 0u);
  EXPECT_TRUE(review.row(0).framing.otherFace[0]);
  EXPECT_FALSE(review.row(0).framing.otherFace[2]) << "kind 34 is 408 wide";
  Placements moved = review.row(0).placements;
  moved[0] = {0, -30, 1.0f};   // the crown 10 px above the frame
  moved[1] = {0, -300, 1.4f};  // the crown far above, the chin still in
  moved[2] = {-300, 0, 1.0f};  // the other face's middle at x 120
  review.SetPlacements(0, moved);
  const ReviewRow& row = review.row(0);
  EXPECT_EQ(row.framing.headCut[0], unsigned{kCrownCut});
  EXPECT_EQ(row.framing.headCut[1], unsigned{kCrownCut});
  EXPECT_EQ(row.framing.headCut[2], 0u) << "kind 34 does not show the whole head";
  EXPECT_TRUE(row.framing.otherFace[2]);
  EXPECT_EQ(MarkText(row),
            "32 号：头顶被裁掉；33 号：头顶被裁掉；人脸 1/2：另一张脸在 32,34 号画框里");
  moved[1] = {0, -100, 4.0f};  // the chin at 700 of 600, the crown at -20
  review.SetPlacements(0, moved);
  EXPECT_EQ(review.row(0).framing.headCut[1], unsigned{kCrownCut | kChinCut});
  EXPECT_NE(MarkText(review.row(0)).find("33 号：下巴被裁掉"), std::string::npos);
  EXPECT_NE(MarkText(review.row(0)).find("发虚：33"), std::string::npos);
  // A smaller face (under half the height) is no neighbour that matters.
  second.face = {100, 149, 400};
  review.Arrive(0, {"", {first, second}, 1000, 1000});
  EXPECT_FALSE(review.row(0).marks & kMarkSeveralFaces);
}

TEST_F(ReviewMarksTest, TiltedAndUncertainFacesAreMarked) {
  struct Case {
    double roll;
    bool unsure, slow, turned;
    unsigned marks;
    const char* text;
  };
  const Case cases[] = {
      {14.9, false, false, false, 0, ""},
      {-16, false, false, false, kMarkTilted, "头部倾斜 16°"},
      {0, true, false, false, kMarkUncertain, "人脸不确定：特征点不可靠"},
      {0, false, true, false, kMarkUncertain, "人脸不确定：仔细寻找才找到"},
      {0, false, false, true, kMarkTilted, "人脸只在转过的图中找到"},
  };
  for (const Case& c : cases) {
    FaceChoice face;
    face.face = {100, 200, 150, false, c.roll, c.unsure};
    face.slowDetector = c.slow;
    face.foundTurned = c.turned;
    for (int i = 0; i < kKindCount; ++i) face.placements[i] = {0, 0, 1.0f};
    FolderReview review({"/p/a.jpg"}, 1, m_dir / "BMPOUT");
    review.Arrive(0, {"", {face}, 1000, 1000});
    EXPECT_EQ(review.row(0).marks, c.marks) << c.text;
    EXPECT_EQ(MarkText(review.row(0)), c.text);
  }
}

TEST_F(ReviewMarksTest, RowsAreNumberedAfterTheHighestNumberWithFiles) {
  const fs::path out = m_dir / "BMPOUT";
  EXPECT_EQ(FirstFreeNumber(out, 7), 7) << "no files: the dialog's number";
  EXPECT_EQ(FirstFreeNumber(m_dir / "missing", 7), 7);
  for (const char* name : {"00034_00012.bmp", "00032_00003.BMP", "00037_00090.bmp",
                           "00032_0099.bmp", "notes_00080.bmp", "00033_00050.bmp.tmp"})
    std::ofstream(out / name) << "x";
  fs::create_directories(out / "recipes");
  EXPECT_EQ(HighestPortraitNumber(out), 12);
  EXPECT_EQ(FirstFreeNumber(out, 7), 13);
  EXPECT_EQ(FirstFreeNumber(out, 20), 20) << "the dialog's number is higher";
  std::ofstream(out / "00036_2147483647.bmp") << "x";
  EXPECT_EQ(FirstFreeNumber(out, 1), 2147483647);
  EXPECT_EQ(PortraitNumberOf("00035_123456.bmp"), 123456);
  EXPECT_EQ(PortraitNumberOf("00035_2147483648.bmp"), std::nullopt);
}

}  // namespace
}  // namespace visage::testing
