/*
 * Checks the list behind a folder of photos: each picture is a row with a number, the placements
 * of its chosen face and marks saying why it needs a look. FolderReview is built from the paths
 * first and then takes each search result through Arrive, in any order; renumbering, choosing
 * another face, placing by hand and saving all update the marks, and PlanSaveAll sorts the rows by
 * what can be written. The last tests run FolderPool, whose threads call back with row indexes, so
 * shared state there is guarded by a mutex.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>

#include "folder/folder_review.h"
#include "jobs/folder_pool.h"

namespace visage::testing {
namespace {

namespace fs = std::filesystem;
// The largest 32-bit signed value; counting one further would overflow, so numbering has to stop
// here.
constexpr std::int32_t kTop = 2147483647;

// A face proposal whose placements tell the faces apart: a face 100 px high
// at x 200, well inside every frame.
FaceChoice Face(int x, int enlargedKind = -1, int softKind = -1) {
  FaceChoice face;
  face.face = {100, 200, 200};
  // x tells which face a placement came from and y which kind it is for, so a mix-up of either
  // shows.
  for (int i = 0; i < kKindCount; ++i) face.placements[i] = {x, i, 1.0f};
  if (enlargedKind >= 0) face.enlarged[enlargedKind] = true;
  if (softKind >= 0) {
    face.soft[softKind] = true;
    // The scale goes with the flag, so that the face looks the same to code reading either one.
    face.placements[softKind].scale = 1.8f;
  }
  return face;
}

FaceChoice Careful(FaceChoice face) {
  face.slowDetector = true;
  return face;
}

// The fake face search: what each picture of the folder holds, by name.
std::map<std::string, PictureSearch> FakeFolder() {
  // A map keeps its names sorted, so a.jpg to f.bmp are rows 0 to 5 in every test that uses this
  // folder. The first field is the refusal, empty when the picture could be read.
  return {
      {"a.jpg", {"", {Face(10)}, 600, 800}},
      {"b.jpg", {"", {}, 600, 800}},                              // no face
      {"c.jpg", {"", {Face(20), Face(30), Face(40)}, 600, 800}},  // one place: each in each frame
      {"d.jpg", {"", {Face(50, /*enlarged 34*/ 2)}, 600, 800}},
      {"e.jpg", {"", {Face(60, -1, /*soft 36*/ 4)}, 600, 800}},
      {"f.bmp", {"文件读取失败！", {}, 0, 0}},
  };
}

// Gives each test an output folder of its own, named by process and test, because portrait files
// found there change a row's marks and what a save would replace.
class FolderReviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_out = fs::temp_directory_path() /
            ("visage-review-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was killed may have left files under the same name, and they would show up as
    // existing portraits.
    fs::remove_all(m_out);
    fs::create_directories(m_out);
  }
  void TearDown() override { fs::remove_all(m_out); }

  // The rows of the fake folder, numbered from `first`, every search back.
  FolderReview Searched(std::int32_t first) {
    std::vector<fs::path> pictures;
    for (const auto& [name, search] : FakeFolder()) pictures.push_back("/photos/" + name);
    FolderReview review(pictures, first, m_out);
    const auto folder = FakeFolder();
    // Results are looked up by file name, so each one reaches the row built from the same picture.
    for (std::size_t i = 0; i < pictures.size(); ++i)
      review.Arrive(i, folder.at(pictures[i].filename().string()));
    return review;
  }
  void TouchPortrait(std::int32_t number) {
    // One file, of kind 34, is enough for the whole number to count as taken.
    std::ofstream(m_out / PortraitFileName(34, number)) << "x";
  }

  fs::path m_out;
};

TEST_F(FolderReviewTest, RowsAreMarkedWhereTheyNeedALook) {
  TouchPortrait(12);  // the number e.jpg gets
  const FolderReview review = Searched(8);
  struct Expected {
    const char* name;
    std::int32_t number;
    unsigned marks;
    const char* codes;
  };
  // Marks and codes do not match one to one: an enlarged picture has only a code in brackets, and
  // a refused one has the code REFUSED with no mark bit set.
  const Expected expected[] = {
      {"a.jpg", 8, 0, ""},
      {"b.jpg", 9, kMarkNoFace, "NOFACE"},
      {"c.jpg", 10, kMarkSeveralFaces, "FACE:1/3:32,33,34,35,36"},
      {"d.jpg", 11, 0, "(COVER:34)"},
      {"e.jpg", 12, kMarkSoft | kMarkFilesExist, "SOFT:36 EXISTS"},
      {"f.bmp", 13, 0, "REFUSED"},
  };
  ASSERT_EQ(review.rows().size(), std::size(expected));
  EXPECT_EQ(review.SearchedCount(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const ReviewRow& row = review.row(i);
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.name, expected[i].name);
    EXPECT_EQ(row.number, expected[i].number);
    EXPECT_EQ(row.marks, expected[i].marks);
    EXPECT_EQ(MarkCodes(row), expected[i].codes);
  }
  EXPECT_EQ(review.row(2).placements[0].x, 20) << "the most confident face is chosen";
  EXPECT_EQ(MarkText(review.row(4)), "发虚：36；BMPOUT 中已有此编号");
  EXPECT_EQ(MarkText(review.row(3)), "") << "enlarged to cover is a note, not a mark";
  EXPECT_EQ(NoteText(review.row(3)), "放大铺满：34");
  EXPECT_EQ(NoteText(review.row(4)), "");
  EXPECT_EQ(MarkText(review.row(5)), "无法读取：文件读取失败！");
  EXPECT_EQ(review.row(5).refusal, "文件读取失败！");
  // Row 5 is here because of its refusal, though its marks are 0; row 3 is not, as its code is
  // only a note.
  EXPECT_EQ(review.RowsNeedingLook(), (std::vector<std::size_t>{1, 2, 4, 5}));
  EXPECT_EQ(ReviewSummary(review),
            "共 6 张：需要检查 4 张；放大铺满 1 张（照片在画框前结束，不算问题）");
}

// A picture whose only face is turned is marked with its cause, not as
// faceless, and cannot be saved; a face only the careful search found is
// marked while it is the chosen one.
TEST_F(FolderReviewTest, TurnedAndCarefulFacesAreMarked) {
  FolderReview review({"/p/turned.png", "/p/painted.png"}, 1, m_out);
  // The fifth field is the cause found for a turned face; with it set, the empty face list no
  // longer counts as no face.
  review.Arrive(0, {"", {}, 600, 800, "人脸是倒着的，请先把图片转正"});
  review.Arrive(1, {"", {Careful(Face(70)), Face(80)}, 600, 800});
  EXPECT_EQ(review.row(0).marks, unsigned{kMarkTurned});
  EXPECT_EQ(MarkCodes(review.row(0)), "TURNED");
  EXPECT_EQ(MarkText(review.row(0)), "人脸是倒着的，请先把图片转正");
  EXPECT_FALSE(review.row(0).CanSave());
  // The two faces are of one size in one place: each is in the other's frames.
  EXPECT_EQ(review.row(1).marks, unsigned{kMarkSeveralFaces | kMarkUncertain});
  EXPECT_EQ(MarkText(review.row(1)),
            "人脸 1/2：另一张脸在 32,33,34,35,36 号画框里；人脸不确定：仔细寻找才找到");
  EXPECT_EQ(MarkCodes(review.row(1)), "FACE:1/2:32,33,34,35,36 CAREFUL");
  // The second face was not found by the careful search, so the uncertain mark goes, while the
  // other face is still in the frames.
  ASSERT_TRUE(review.NextFace(1));
  EXPECT_EQ(review.row(1).marks, unsigned{kMarkSeveralFaces});
}

TEST_F(FolderReviewTest, RowsWaitingForTheirSearchCarryOnlyTheFileMark) {
  TouchPortrait(2);
  FolderReview review({"/p/x.png", "/p/y.png"}, 1, m_out);
  EXPECT_EQ(review.SearchedCount(), 0u);
  EXPECT_EQ(review.row(0).marks, 0u);
  // Row 1 has number 2. The file mark depends only on the number and the folder, so it is there
  // before any search.
  EXPECT_EQ(review.row(1).marks, unsigned{kMarkFilesExist});
  review.Arrive(1, {"", {}, 10, 10});
  EXPECT_EQ(review.SearchedCount(), 1u);
  EXPECT_EQ(review.row(1).marks, unsigned{kMarkNoFace | kMarkFilesExist});
  EXPECT_FALSE(review.row(0).searched);
}

TEST_F(FolderReviewTest, NumbersCountUpAndStayAtTheTop) {
  // Six rows from two below the top: the third reaches it and the last three have to repeat it.
  FolderReview review = Searched(kTop - 2);
  std::vector<std::int32_t> numbers;
  for (const ReviewRow& row : review.rows()) numbers.push_back(row.number);
  EXPECT_EQ(numbers, (std::vector<std::int32_t>{kTop - 2, kTop - 1, kTop, kTop, kTop, kTop}));
  EXPECT_FALSE(review.row(2).marks & kMarkRepeatedNumber);
  for (std::size_t i = 3; i < 6; ++i) EXPECT_TRUE(review.row(i).marks & kMarkRepeatedNumber) << i;
  // The first row holding the top number keeps the right to it. Rows 3 and 4 repeat it and are
  // skipped, or they would overwrite row 2's files; rows 1 and 5 have nothing to save.
  const SaveAllPlan plan = review.PlanSaveAll();
  EXPECT_EQ(plan.write, (std::vector<std::size_t>{0, 2})) << "b.jpg has no face";
  EXPECT_EQ(plan.skipped, (std::vector<std::size_t>{1, 3, 4, 5}));
  // A row given a number of its own is no repeat any more.
  EXPECT_EQ(review.SetNumber(4, 5), "");
  EXPECT_FALSE(review.row(4).marks & kMarkRepeatedNumber);
  EXPECT_TRUE(review.row(3).marks & kMarkRepeatedNumber);
  // From 1 the six numbers fit without a repeat, so row 3 drops out of the rows needing a look
  // again.
  review.Renumber(1);
  EXPECT_EQ(review.row(5).number, 6);
  EXPECT_EQ(review.RowsNeedingLook(), (std::vector<std::size_t>{1, 2, 4, 5}));
}

TEST_F(FolderReviewTest, ARepeatedNumberIsRefusedNamingBothRows) {
  FolderReview review = Searched(1);
  // An empty answer means the number was accepted, other text is the refusal shown to the user.
  // Rows are counted from 1 there, so index 4 is row 5.
  const std::string refusal = review.SetNumber(4, 2);
  EXPECT_EQ(refusal, "编号 2 已由第 2 行（b.jpg）使用，不能再给第 5 行（e.jpg）");
  EXPECT_EQ(review.row(4).number, 5) << "a refused number leaves the row as it was";
  TouchPortrait(40);
  EXPECT_EQ(review.SetNumber(4, 40), "");
  EXPECT_EQ(review.row(4).number, 40);
  EXPECT_TRUE(review.row(4).marks & kMarkFilesExist);
  EXPECT_EQ(review.SetNumber(4, 40), "") << "its own number again is no repeat";
  EXPECT_EQ(review.row(5).number, 6) << "other rows keep their numbers";
}

TEST_F(FolderReviewTest, NextFaceTakesEachFaceInTurn) {
  FolderReview review = Searched(1);
  std::vector<int> xs;
  for (int step = 0; step < 4; ++step) {
    xs.push_back(review.row(2).placements[3].x);
    // The fourth round is back at the first face: 3 % 3 + 1 = 1.
    EXPECT_EQ(MarkCodes(review.row(2)),
              "FACE:" + std::to_string(step % 3 + 1) + "/3:32,33,34,35,36");
    ASSERT_TRUE(review.NextFace(2));
  }
  EXPECT_EQ(xs, (std::vector<int>{20, 30, 40, 20}));
  EXPECT_FALSE(review.NextFace(0)) << "one face";
  EXPECT_FALSE(review.NextFace(1)) << "no face";
  review.Saved(2);
  ASSERT_TRUE(review.NextFace(2));
  EXPECT_FALSE(review.row(2).saved) << "another face is not what was saved";
}

TEST_F(FolderReviewTest, ASaveMovesOnToTheNextRowStillToSave) {
  FolderReview review = Searched(1);
  // a, c, d, e can be saved; b has no face, f is refused.
  EXPECT_EQ(review.Saved(0), 2u);
  EXPECT_EQ(review.Saved(3), 4u);
  // Row 5 is refused, row 0 is saved and row 1 has no face, which leaves row 2.
  EXPECT_EQ(review.Saved(4), 2u) << "round to the top, past the saved row";
  EXPECT_TRUE(review.row(0).saved);
  // Rows 0, 2, 3 and 4 are saved now and the other two cannot be.
  EXPECT_EQ(review.Saved(2), std::nullopt);
  // The user's own placements: the row is to be saved again, and a soft zoom is marked.
  Placements placements = review.row(0).placements;
  // Index 1 is kind 33. The soft mark follows from the new scale, as no search set a flag for this
  // face.
  placements[1].scale = 1.6f;
  review.SetPlacements(0, placements);
  EXPECT_FALSE(review.row(0).saved);
  EXPECT_EQ(MarkCodes(review.row(0)), "SOFT:33");
  // Row 0 counts as unsaved again, so the search for the next row stops there after passing row 5.
  EXPECT_EQ(review.NextAfter(4), 0u);
}

TEST_F(FolderReviewTest, SaveAllPlanListsWhatItWritesSkipsAndReplaces) {
  // Numbers start at 1, so 3 and 5 belong to rows 2 and 4.
  TouchPortrait(3);
  TouchPortrait(5);
  FolderReview review({"/p/a.jpg", "/p/b.jpg", "/p/c.jpg", "/p/d.jpg", "/p/e.jpg", "/p/f.jpg"}, 1,
                      m_out);
  review.Arrive(0, {"", {Face(1)}, 9, 9});
  review.Arrive(1, {"", {}, 9, 9});
  review.Arrive(2, {"", {Face(2)}, 9, 9});
  review.Arrive(4, {"", {Face(3)}, 9, 9});
  review.Arrive(5, {"damaged", {}, 0, 0});
  review.Saved(0);
  // Row 3's search never arrived, so it is pending and not skipped. Row 0 is already saved and
  // appears in no list.
  const SaveAllPlan plan = review.PlanSaveAll();
  EXPECT_EQ(plan.write, (std::vector<std::size_t>{2, 4}));
  EXPECT_EQ(plan.skipped, (std::vector<std::size_t>{1, 5}));
  EXPECT_EQ(plan.pending, (std::vector<std::size_t>{3}));
  EXPECT_EQ(plan.replace, (std::vector<std::size_t>{2, 4}));
  EXPECT_EQ(ReplaceManyQuestion(review, plan),
            "BMPOUT 中已有编号 3、5 的头像文件。\n要替换它们吗？");
  // Both rows to write would replace files, so nothing is left without them.
  EXPECT_TRUE(plan.WithoutReplacing().write.empty());
  // Once saved, a row's files are its own: no longer a mark, no longer asked about.
  review.Saved(2);
  EXPECT_FALSE(review.row(2).marks & kMarkFilesExist);
  EXPECT_EQ(review.PlanSaveAll().replace, (std::vector<std::size_t>{4}));
}

// Answered no, the question leaves the rows whose numbers are free; it names
// five numbers and counts the rest.
TEST_F(FolderReviewTest, SavingOnlyTheFreeNumbers) {
  std::vector<fs::path> pictures;
  for (int i = 0; i < 9; ++i) pictures.push_back("/p/" + std::to_string(i) + ".jpg");
  // The nine rows get 10 to 18, so only 10 and 13 are free, which are rows 0 and 3.
  for (const std::int32_t number : {11, 12, 14, 15, 16, 17, 18}) TouchPortrait(number);
  FolderReview review(pictures, 10, m_out);
  for (std::size_t i = 0; i < pictures.size(); ++i) review.Arrive(i, {"", {Face(1)}, 9, 9});
  const SaveAllPlan plan = review.PlanSaveAll();
  EXPECT_EQ(ReplaceManyQuestion(review, plan),
            "BMPOUT 中已有编号 11、12、14、15、16 及另外 2 个编号的头像文件。\n要替换它们吗？");
  const SaveAllPlan free = plan.WithoutReplacing();
  EXPECT_EQ(free.write, (std::vector<std::size_t>{0, 3}));
  EXPECT_TRUE(free.replace.empty());
  EXPECT_EQ(SaveFreeOnlyQuestion(free.write.size()),
            "没有保存任何头像。\n要只保存编号还没有头像文件的 2 个吗？");
}

// The pool hands every row to the model exactly once, whatever order the
// threads finish in, and the model takes them as they come.
TEST_F(FolderReviewTest, PoolSearchesEveryRowOnce) {
  std::vector<fs::path> pictures;
  for (int i = 0; i < 40; ++i) pictures.push_back("/p/" + std::to_string(i) + ".jpg");
  FolderReview review(pictures, 1, m_out);
  std::mutex mutex;
  std::vector<int> seen(pictures.size());
  {
    FolderPool pool(pictures.size(), 3, [&](std::size_t index) {
      PictureSearch search{"", {Face(static_cast<int>(index))}, 1, 1};  // the fake search
      // Three threads share the review and the counts, so the lock covers Arrive as well; only the
      // search itself runs outside it.
      const std::lock_guard lock(mutex);
      ++seen[index];
      review.Arrive(index, std::move(search));
    });
    // After this no callback is running, so the results can be read without the lock.
    pool.Wait();
    EXPECT_EQ(pool.Done(), pictures.size());
  }
  EXPECT_EQ(review.SearchedCount(), pictures.size());
  EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int n) { return n == 1; }));
  // The face's x is the row's index, which shows that the result landed in its own row.
  EXPECT_EQ(review.row(17).placements[0].x, 17);
}

TEST_F(FolderReviewTest, PoolGoesOnPastARowWhoseWorkThrows) {
  std::mutex mutex;
  std::vector<std::size_t> done;
  std::vector<std::string> failures;
  FolderPool pool(
      5, 2,
      [&](std::size_t index) {
        // Thrown before the lock is taken; the pool catches it and passes the text to the second
        // callback.
        if (index == 2) throw std::runtime_error("no memory for row 2");
        const std::lock_guard lock(mutex);
        done.push_back(index);
      },
      [&](std::size_t index, const std::string& what) {
        const std::lock_guard lock(mutex);
        failures.push_back(std::to_string(index) + ": " + what);
      });
  pool.Wait();
  // Two threads finish in no fixed order.
  std::sort(done.begin(), done.end());
  EXPECT_EQ(done, (std::vector<std::size_t>{0, 1, 3, 4}));
  EXPECT_EQ(failures, (std::vector<std::string>{"2: no memory for row 2"}));
  // The row that threw counts as done too, or waiting for all five would never end.
  EXPECT_EQ(pool.Done(), 5u);
}

TEST_F(FolderReviewTest, CancelledPoolStartsNoFurtherRow) {
  std::mutex mutex;
  std::condition_variable changed;
  bool started = false, release = false;
  // Atomic because it is raised before the lock is taken.
  std::atomic<int> ran{0};
  FolderPool pool(100, 1, [&](std::size_t) {
    ++ran;
    std::unique_lock lock(mutex);
    started = true;
    changed.notify_all();
    // Holds the only thread inside its first row until the test lets go; the condition guards
    // against waking early.
    changed.wait(lock, [&] { return release; });
  });
  {
    std::unique_lock lock(mutex);
    // Without this wait, Cancel could come before the first row began and the count would be 0.
    changed.wait(lock, [&] { return started; });
  }
  // Cancel has to return while a row is still running: that row is released only further down, so
  // waiting for it here would hang.
  pool.Cancel();
  {
    const std::lock_guard lock(mutex);
    release = true;
  }
  changed.notify_all();
  pool.Wait();
  EXPECT_EQ(ran, 1) << "the row in hand finishes, no other starts";
  EXPECT_EQ(pool.Done(), 1u);
}

}  // namespace
}  // namespace visage::testing
