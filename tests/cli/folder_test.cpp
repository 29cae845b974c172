#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../portrait/test_bmp.h"
#include "cli/cli.h"
#include "cli/portrait_job.h"
#include "cli_fixture.h"
#include "folder/contact_sheet.h"
#include "folder/folder_pictures.h"
#include "folder/folder_save.h"
#include "folder/folder_search.h"
#include "imaging/source_bmp.h"
#include "photos/source_photo.h"
#include "portrait/recipe.h"

namespace visage::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kFace = fs::path(VISAGE_PLACING_FIXTURES) / "astronaut_face.bmp";

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A decoded picture: a 32-bit top-down BMP in memory.
struct Decoded {
  ByteBuffer bmp;
  int width = 0;
  const std::uint8_t* At(int x, int y) const {
    return bmp.data() + 54 + (static_cast<std::size_t>(y) * width + x) * 4;
  }
};

Decoded ReadBmp(const fs::path& path) {
  Decoded picture;
  ByteBuffer alpha;
  std::int32_t size = 0, alphaSize = 0;
  if (LoadSourceBmp(path, picture.bmp, size, alpha, alphaSize, nullptr, false) ==
      BmpLoadResult::kLoaded)
    std::memcpy(&picture.width, picture.bmp.data() + 18, 4);
  return picture;
}

Decoded ReadPng(const fs::path& path, int& height) {
  Decoded picture;
  ByteBuffer alpha;
  std::int32_t size = 0, alphaSize = 0;
  if (LoadSourcePhoto(path, picture.bmp, size, alpha, alphaSize).result ==
      PhotoLoadResult::kLoaded) {
    std::memcpy(&picture.width, picture.bmp.data() + 18, 4);
    std::memcpy(&height, picture.bmp.data() + 22, 4);
    height = -height;
  }
  return picture;
}

// The photo folder of the tests: two faces and a wall, in name order p2,
// p10, wall; a text file that is no picture; a picture that is refused.
class FolderTest : public CliFixture {
 protected:
  void SetUp() override {
    CliFixture::SetUp();
    m_photos = m_dir / "photos";
    fs::create_directories(m_photos / "sub");
    fs::copy_file(kFace, m_photos / "p2.bmp");
    // The same face mirrored, so the two rows differ.
    const std::string face = Bytes(kFace);
    WriteFile(m_photos / "p10.bmp", MakeBmp(160, 200, 24, [&](int x, int y) {
                const std::size_t stride = (160 * 3 + 3) / 4 * 4;
                const auto* p = reinterpret_cast<const std::uint8_t*>(face.data()) + 54 +
                                (199 - y) * stride + (159 - x) * 3;
                return Bgra{p[0], p[1], p[2], 255};
              }));
    WriteFile(
        m_photos / "wall.bmp", MakeBmp(120, 90, 24, [](int x, int y) {
          return Bgra{static_cast<std::uint8_t>(x * 2), static_cast<std::uint8_t>(y), 90, 255};
        }));
    std::ofstream(m_photos / "notes.txt") << "not a picture";
  }
  fs::path m_photos;
};

// `batch photos/` makes what `place photos/` + `batch list` makes, numbers
// from --number, the faceless picture reported with its number unused.
TEST_F(FolderTest, BatchOfAFolderMakesEveryPortraitPlacedFromTheFace) {
  ASSERT_EQ(Run({"place", m_photos.string(), "--number", "5"}), cli::kExitFailed);
  const std::vector<std::string> lines = Lines(m_out);
  ASSERT_EQ(lines.size(), 2u) << m_out;
  EXPECT_EQ(lines[0].substr(0, lines[0].find('\t', lines[0].find('\t') + 1)),
            (m_photos / "p2.bmp").string() + "\t5");
  EXPECT_EQ(lines[1].substr(0, lines[1].find('\t', lines[1].find('\t') + 1)),
            (m_photos / "p10.bmp").string() + "\t6");
  EXPECT_NE(m_err.find((m_photos / "wall.bmp").string() + ": 未找到人脸"), std::string::npos)
      << m_err;
  std::ofstream(m_dir / "list.tsv") << m_out;
  const fs::path viaList = m_dir / "via-list", viaFolder = m_dir / "via-folder";
  ASSERT_EQ(Run({"batch", (m_dir / "list.tsv").string(), "--out", viaList.string()}), cli::kExitOk)
      << m_err;

  EXPECT_EQ(Run({"batch", m_photos.string(), "--number", "5", "--out", viaFolder.string()}),
            cli::kExitFailed);
  EXPECT_NE(m_out.find("2 of 3 portraits written, 1 failed"), std::string::npos) << m_out;
  EXPECT_NE(m_err.find("wall.bmp (7): " + (m_photos / "wall.bmp").string() + ": 未找到人脸"),
            std::string::npos)
      << m_err;
  for (const char* number : {"00005", "00006"}) {
    for (int kind = 32; kind <= 36; ++kind) {
      const std::string name = "000" + std::to_string(kind) + "_" + number + ".bmp";
      const std::string made = Bytes(viaFolder / name);
      EXPECT_FALSE(made.empty()) << name;
      EXPECT_EQ(made, Bytes(viaList / name)) << name;
    }
  }
  EXPECT_NE(Bytes(viaFolder / "00032_00005.bmp"), Bytes(viaFolder / "00032_00006.bmp"));
  EXPECT_FALSE(fs::exists(viaFolder / "00032_00007.bmp"));
}

// The sheet shows each kind's file as it is, over a checkerboard: pixels at
// predicted places of the sheet equal the file's pixels composed over it.
TEST_F(FolderTest, ReviewPrintsTheMarksAndDrawsTheFilesOnTheSheet) {
  const fs::path out = m_dir / "BMPOUT";
  ASSERT_EQ(Run({"batch", m_photos.string(), "--number", "5", "--out", out.string()}),
            cli::kExitFailed);
  const fs::path sheet = m_dir / "sheet.png";
  ASSERT_EQ(Run({"review", m_photos.string(), "--number", "6", "--out", out.string(), "--sheet",
                 sheet.string()}),
            cli::kExitOk)
      << m_err;
  const std::vector<std::string> lines = Lines(m_out);
  ASSERT_EQ(lines.size(), 3u) << m_out;
  // The small fixture is enlarged for every kind, so far that kind 32 loses
  // the top of the head; number 6 already has files.
  EXPECT_EQ(lines[0], "6\t" + (m_photos / "p2.bmp").string() +
                          "\tCROWN:32 SOFT:32,33,34,35,36 EXISTS (COVER:32,33)");
  EXPECT_EQ(lines[1], "7\t" + (m_photos / "p10.bmp").string() +
                          "\tCROWN:32 SOFT:32,33,34,35,36 (COVER:32,33)");
  EXPECT_EQ(lines[2], "8\t" + (m_photos / "wall.bmp").string() + "\tNOFACE");

  int height = 0;
  const Decoded shown = ReadPng(sheet, height);
  ASSERT_EQ(shown.width, SheetWidth());
  ASSERT_EQ(height, 3 * SheetRowHeight());
  // Row 1 (p10.bmp, number 7) is what batch wrote as number 6.
  struct Cell {
    int kind, left;
  };
  for (const Cell& cell : {Cell{32, 8}, Cell{36, 808}}) {
    const Decoded file = ReadBmp(out / ("000" + std::to_string(cell.kind) + "_00006.bmp"));
    ASSERT_GT(file.width, 0);
    for (const auto& [x, y] : {std::pair{3, 5}, {40, 30}, {60, 9}, {20, 50}}) {
      const std::uint8_t* p = file.At(x, y);
      const int back = ((x / 8 + y / 8) % 2) ? 0xCC : 0xFF;
      const std::uint8_t* s = shown.At(cell.left + x, SheetRowHeight() + 8 + y);
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(s[c], (p[c] * p[3] + back * (255 - p[3]) + 127) / 255)
            << cell.kind << " at " << x << "," << y;
    }
  }
}

TEST_F(FolderTest, FoldersWithoutPicturesAndSheetsThatCannotBeWritten) {
  const fs::path empty = m_dir / "empty";
  fs::create_directories(empty);
  std::ofstream(empty / "readme.txt") << "hello";
  EXPECT_EQ(Run({"review", empty.string()}), cli::kExitFailed);
  EXPECT_NE(m_err.find(empty.string() + ": no pictures"), std::string::npos) << m_err;
  EXPECT_EQ(Run({"place", empty.string()}), cli::kExitFailed);
  EXPECT_NE(m_err.find(empty.string() + ": no pictures"), std::string::npos) << m_err;
  EXPECT_EQ(Run({"batch", empty.string()}), cli::kExitFailed);
  EXPECT_NE(m_err.find("no recipe files (*.json) in " + empty.string()), std::string::npos)
      << m_err;

  const fs::path sheet = m_dir / "taken";  // a folder where the sheet must go
  fs::create_directories(sheet);
  EXPECT_EQ(Run({"review", (m_photos / "wall.bmp").string(), "--sheet", sheet.string()}),
            cli::kExitFailed);
  EXPECT_NE(m_err.find("visage-cli review: " + sheet.string() + ": "), std::string::npos) << m_err;
  EXPECT_EQ(m_out, "") << "refused before any picture is searched";
  EXPECT_EQ(Run({"place", (m_photos / "p2.bmp").string(), "--sheet", sheet.string()}),
            cli::kExitFailed);
  EXPECT_EQ(m_out, "") << "refused before any picture is placed";
  EXPECT_EQ(Run({"review", "--sheet"}), cli::kExitUsage);
}

// A sheet named as one of the inputs, by whatever name, is refused before
// anything is read or written: the picture stays as it was.
TEST_F(FolderTest, SheetOntoAnInputIsRefused) {
  const std::string before = Bytes(m_photos / "p10.bmp");
  const fs::path sameFile = m_photos / "sub" / ".." / "p10.bmp";
  for (const std::string command : {"review", "place"}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(Run({command, m_photos.string(), "--sheet", sameFile.string()}), cli::kExitFailed);
    EXPECT_NE(m_err.find("不能用作联系表"), std::string::npos) << m_err;
    EXPECT_EQ(m_out, "");
    EXPECT_TRUE(Bytes(m_photos / "p10.bmp") == before);
  }
}

// Numbers past 2147483647 are refused by picture, as batch refuses them, not
// repeated.
TEST_F(FolderTest, ReviewRefusesNumbersPastTheTop) {
  EXPECT_EQ(Run({"review", m_photos.string(), "--number", "2147483646", "--out",
                 (m_dir / "out").string()}),
            cli::kExitFailed);
  EXPECT_NE(m_err.find("wall.bmp: 编号超过 2147483647"), std::string::npos) << m_err;
  EXPECT_NE(m_out.find("2147483646\t" + (m_photos / "p2.bmp").string()), std::string::npos)
      << m_out;
  EXPECT_NE(m_out.find("2147483647\t" + (m_photos / "p10.bmp").string()), std::string::npos)
      << m_out;
  EXPECT_EQ(m_out.find("wall.bmp"), std::string::npos) << m_out;
  EXPECT_EQ(m_out.find("REPEAT"), std::string::npos) << m_out;
}

// A sheet taller than a page is cut into pages of whole rows, named after
// the sheet asked for, each a PNG of its own that libpng reads back; the
// rows go on from one page to the next in order.
TEST_F(FolderTest, ALargeSheetIsWrittenAsPages) {
  const fs::path wall = m_photos / "wall.bmp", many = m_dir / "many";
  fs::create_directories(many);
  for (int i = 1; i <= 40; ++i)
    fs::copy_file(wall, many / ("w" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".bmp"));
  const fs::path sheet = m_dir / "sheet.png";
  ASSERT_EQ(Run({"review", many.string(), "--sheet", sheet.string(), "--jobs", "3"}), cli::kExitOk)
      << m_err;
  const std::size_t perPage = SheetRowsPerPage();
  ASSERT_EQ(perPage, 29u) << "8000 px hold 29 rows of " << SheetRowHeight();
  const fs::path first = m_dir / "sheet-1.png", second = m_dir / "sheet-2.png";
  EXPECT_NE(m_err.find("contact sheet: 2 pages: " + first.string() + ", " + second.string()),
            std::string::npos)
      << m_err;
  EXPECT_FALSE(fs::exists(sheet));
  EXPECT_FALSE(fs::exists(m_dir / "sheet-3.png"));
  const std::pair<fs::path, int> pages[] = {{first, 29}, {second, 11}};
  std::vector<Decoded> shown;
  for (const auto& [page, rows] : pages) {
    int height = 0;
    shown.push_back(ReadPng(page, height));
    EXPECT_EQ(shown.back().width, SheetWidth()) << page;
    EXPECT_EQ(height, rows * SheetRowHeight()) << page;
    EXPECT_LE(height, kSheetPageHeight);
  }
  // Row 30 heads page 2: its name, drawn where a row's name goes.
  std::vector<std::uint8_t> strip;
  DrawSheetRow({"w30.bmp", 30, "未找到人脸", "", nullptr}, strip);
  int differing = 0;
  for (int y = 0; y < SheetRowHeight(); ++y)
    for (int x = SheetTextLeft(); x < SheetWidth(); ++x)
      differing +=
          shown[1].At(x, y)[0] != strip[(static_cast<std::size_t>(y) * SheetWidth() + x) * 3];
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(SheetPagePaths(m_dir / "s", 30), (std::vector<fs::path>{m_dir / "s-1", m_dir / "s-2"}));
  EXPECT_EQ(SheetPagePaths(m_dir / "s.png", 29), (std::vector<fs::path>{m_dir / "s.png"}));
}

// The rows of the photo folder, searched with the real face finder.
FolderReview SearchedFolder(const fs::path& photos, std::int32_t first, const fs::path& out) {
  FolderReview review(*ListFolderPictures(photos), first, out);
  for (std::size_t i = 0; i < review.rows().size(); ++i)
    review.Arrive(i, SearchPicture(review.row(i).path, cli::SharedFaceFinder()));
  return review;
}

// "Save all" writes what batch makes of the folder's manifest, a recipe for
// each portrait, and skips the photo without a face.
TEST_F(FolderTest, SaveAllWritesWhatBatchMakesOfItsManifest) {
  const fs::path out = m_dir / "BMPOUT";
  FolderReview review = SearchedFolder(m_photos, 20, out);
  ASSERT_TRUE(review.NextFace(0) == false);
  Placements nudged = review.row(1).placements;
  nudged[2].x += 1;  // kind 34 moved by a pixel, as the user would
  review.SetPlacements(1, nudged);
  const SaveAllPlan plan = review.PlanSaveAll();
  EXPECT_EQ(plan.write, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(plan.skipped, (std::vector<std::size_t>{2}));
  std::vector<std::size_t> saved;
  const std::atomic<bool> cancel{false};
  EXPECT_EQ(SaveJobs(SaveJobsOf(review, plan), out, cancel,
                     [&](const SaveJob& job, const std::optional<Failure>& failure) {
                       EXPECT_FALSE(failure) << FailureText(*failure);
                       review.Saved(job.row);
                       saved.push_back(job.row);
                     }),
            2u);
  EXPECT_EQ(saved, (std::vector<std::size_t>{0, 1}));
  const fs::path manifest = FolderManifestPath(out, m_photos);
  EXPECT_EQ(manifest, out / "photos.tsv");
  ASSERT_FALSE(WriteFolderManifest(review, manifest));

  std::string reason;
  const auto recipe = ReadRecipe(out / "recipes" / "00021.json", reason);
  ASSERT_TRUE(recipe) << reason;
  EXPECT_EQ(recipe->source, m_photos / "p10.bmp");
  EXPECT_EQ(recipe->placements[2].x, nudged[2].x);
  EXPECT_FALSE(fs::exists(out / "00032_00022.bmp")) << "the photo without a face";

  const fs::path again = m_dir / "again";
  ASSERT_EQ(Run({"batch", manifest.string(), "--out", again.string()}), cli::kExitOk) << m_err;
  for (const char* number : {"00020", "00021"}) {
    for (int kind = 32; kind <= 36; ++kind) {
      const std::string name = "000" + std::to_string(kind) + "_" + number + ".bmp";
      EXPECT_FALSE(Bytes(out / name).empty()) << name;
      EXPECT_EQ(Bytes(out / name), Bytes(again / name)) << name;
    }
  }
  EXPECT_FALSE(fs::exists(again / "00032_00022.bmp")) << "nothing for the photo without a face";
}

// A file name with a tab or a line break cannot stand in a manifest line: the
// row is left out of the manifest, named in the summary with its recipe, and
// batch makes it from that recipe; the other rows' lines stay whole.
TEST_F(FolderTest, NamesAManifestCannotCarryAreMadeByTheirRecipe) {
#ifdef _WIN32
  GTEST_SKIP() << "no file name on Windows holds a tab";
#endif
  fs::rename(m_photos / "p10.bmp", m_photos / "p\t10.bmp");
  fs::remove(m_photos / "wall.bmp");
  const fs::path out = m_dir / "BMPOUT";
  FolderReview review = SearchedFolder(m_photos, 4, out);
  const std::atomic<bool> cancel{false};
  SaveJobs(SaveJobsOf(review, review.PlanSaveAll()), out, cancel,
           [&](const SaveJob& job, const std::optional<Failure>& failure) {
             EXPECT_FALSE(failure) << FailureText(*failure);
             review.Saved(job.row);
           });
  const std::string summary = FinishSaveAll(review, m_photos, 2, false, {});
  EXPECT_NE(summary.find("清单未列出 p\\t10.bmp"), std::string::npos) << summary;
  // "p\t10" comes first by name: number 4, p2 number 5.
  const std::string recipe = (out / "recipes" / "00004.json").string();
  EXPECT_NE(summary.find(recipe), std::string::npos) << summary;
  const std::vector<std::string> lines = Lines(Bytes(FolderManifestPath(out, m_photos)));
  ASSERT_EQ(lines.size(), 2u);  // the header and p2's line
  EXPECT_EQ(lines[1].rfind((m_photos / "p2.bmp").string() + "\t5\t", 0), 0u) << lines[1];

  const fs::path again = m_dir / "again";
  ASSERT_EQ(
      Run({"batch", FolderManifestPath(out, m_photos).string(), recipe, "--out", again.string()}),
      cli::kExitOk)
      << m_err;
  for (const char* number : {"00004", "00005"}) {
    const std::string name = std::string("00034_") + number + ".bmp";
    EXPECT_EQ(Bytes(out / name), Bytes(again / name)) << name;
  }
  ASSERT_EQ(Run({"review", m_photos.string()}), cli::kExitOk) << m_err;
  EXPECT_EQ(Lines(m_out).size(), 2u) << m_out;
  EXPECT_NE(m_out.find("p\\t10.bmp"), std::string::npos) << m_out;
}

// A portrait that fails is told and the next is still written; a cancel stops
// between portraits; a source changed since its search is refused.
TEST_F(FolderTest, SaveAllGoesOnPastAFailureAndStopsWhenCancelled) {
  const fs::path out = m_dir / "BMPOUT";
  FolderReview review = SearchedFolder(m_photos, 1, out);
  const std::vector<SaveJob> jobs = SaveJobsOf(review, review.PlanSaveAll());
  ASSERT_EQ(jobs.size(), 2u);
  fs::create_directories(out / "00033_00001.bmp");  // a folder where a file must go
  std::vector<std::string> told;
  std::atomic<bool> cancel{false};
  const auto tell = [&](const SaveJob& job, const std::optional<Failure>& failure) {
    told.push_back(std::to_string(job.number) + ": " + (failure ? failure->file : "ok"));
  };
  EXPECT_EQ(SaveJobs(jobs, out, cancel, tell), 2u);
  EXPECT_EQ(told, (std::vector<std::string>{"1: " + (out / "00033_00001.bmp").string(), "2: ok"}));

  told.clear();
  const fs::path other = m_dir / "other";
  EXPECT_EQ(SaveJobs(jobs, other, cancel,
                     [&](const SaveJob& job, const std::optional<Failure>& failure) {
                       tell(job, failure);
                       cancel = true;
                     }),
            1u);
  EXPECT_EQ(told, (std::vector<std::string>{"1: ok"}));
  EXPECT_TRUE(fs::exists(other / "00036_00001.bmp"));
  EXPECT_FALSE(fs::exists(other / "00032_00002.bmp"));

  fs::remove(m_photos / "p2.bmp");  // mingw's copy_file refuses to overwrite
  fs::copy_file(m_photos / "wall.bmp", m_photos / "p2.bmp");
  const auto changed = SaveOne(jobs[0], m_dir / "third");
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->reason, "尺寸已改变：查找人脸时为 160 × 200，现在为 120 × 90");
}

}  // namespace
}  // namespace visage::testing
