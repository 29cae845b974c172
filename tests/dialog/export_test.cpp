#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "editing_fixture.h"
#include "imaging/replace_file.h"
#include "imaging/source_bmp.h"
#include "jobs/thread_start.h"
#include "portrait/crop_geometry.h"
#include "portrait/export_pipeline.h"
#include "raster/bitmap.h"
#include "raster/image.h"

namespace visage::testing {
namespace {

// A 120 x 120 source of four quadrants: red, green, blue, and a white one
// whose alpha is 64; the others are opaque.
constexpr int kSide = 120;
const Bgra kQuadrants[4] = {kRed, kGreen, kBlue, {255, 255, 255, 64}};

Bgra QuadrantPixel(int x, int y) { return kQuadrants[(y >= kSide / 2) * 2 + (x >= kSide / 2)]; }

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::int32_t Le32(const std::vector<std::uint8_t>& b, int at) {
  return static_cast<std::int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                   static_cast<std::uint32_t>(b[at + 3]) << 24);
}

class ExportTest : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    const std::string path = WriteFile(m_dir / "q.bmp", MakeBmp(kSide, kSide, 32, QuadrantPixel));
    ASSERT_EQ(LoadSourceBmp(path, m_color, m_colorSize, m_alpha, m_alphaSize),
              BmpLoadResult::kLoaded);
    EnsureOutputFolder(m_dir / "out");
    m_colorImage = raster::Image::FromBmp32(m_color.data(), m_color.size());
    m_alphaImage = raster::Image::FromBmp32(m_alpha.data(), m_alpha.size());
  }

  std::optional<Failure> Export(const Placements& placements, std::int32_t number = 1) {
    return ExportPortrait({m_colorImage, m_alphaImage, false}, g_kinds, g_masks, placements, number,
                          m_dir / "out");
  }
  std::vector<std::uint8_t> Output(int kind, std::int32_t number = 1) {
    return ReadBytes(m_dir / "out" / PortraitFileName(kind, number));
  }

  ByteBuffer m_color, m_alpha;
  std::int32_t m_colorSize = 0, m_alphaSize = 0;
  raster::Image m_colorImage, m_alphaImage;
};

Bgra FilePixel(const std::vector<std::uint8_t>& file, int width, int x, int y) {
  const std::uint8_t* p = file.data() + 54 + 4 * (static_cast<std::size_t>(y) * width + x);
  return {p[0], p[1], p[2], p[3]};
}

int MaskAt(int kindIndex, int x, int y) {
  return g_masks[kindIndex][3 * (y * g_kinds[kindIndex].outWidth + x)];
}

void ExpectNear(const Bgra& got, const Bgra& want, int tolerance) {
  EXPECT_NEAR(got.b, want.b, tolerance) << got << " vs " << want;
  EXPECT_NEAR(got.g, want.g, tolerance) << got << " vs " << want;
  EXPECT_NEAR(got.r, want.r, tolerance) << got << " vs " << want;
  EXPECT_NEAR(got.a, want.a, tolerance) << got << " vs " << want;
}

TEST_F(ExportTest, FilesHaveTheirSizesAndHeaders) {
  const auto failure = Export({});
  ASSERT_FALSE(failure) << failure->file << ": " << failure->reason;
  const int sizes[kKindCount] = {262198, 2097206, 131126, 65590, 16438};
  for (int i = 0; i < kKindCount; ++i) {
    SCOPED_TRACE(32 + i);
    const auto file = Output(32 + i);
    ASSERT_EQ(file.size(), static_cast<std::size_t>(sizes[i]));
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(Le32(file, 2), sizes[i]);
    EXPECT_EQ(Le32(file, 10), 54);
    EXPECT_EQ(Le32(file, 18), g_kinds[i].outWidth);
    EXPECT_EQ(Le32(file, 22), -g_kinds[i].outHeight);
    EXPECT_EQ(file[28], 32);
  }
}

// Placed at 0,0 and scale 1, the source covers the top-left 120 x 120 of every
// frame; each reduced picture shows it at 120 / divisor.
TEST_F(ExportTest, PictureLandsAtItsPlacementWithTheAlphaRuleOfItsKind) {
  std::array<Placement, kKindCount> placements{};
  for (auto& p : placements) p = {0, 0, 1.0f};
  ASSERT_FALSE(Export(placements));
  for (int i = 0; i < kKindCount; ++i) {
    SCOPED_TRACE(32 + i);
    const PortraitKind& kind = g_kinds[i];
    const bool keepsSourceAlpha = i == 0 || i == 1 || i == 3;
    const auto file = Output(32 + i);
    const int shown = kSide / kind.divisor;  // the source's side in the reduced picture
    for (int q = 0; q < 4; ++q) {
      const int x = (q % 2) * shown / 2 + shown / 4, y = (q / 2) * shown / 2 + shown / 4;
      Bgra want = kQuadrants[q];
      const int mask = MaskAt(i, x, y);
      want.a = static_cast<std::uint8_t>(keepsSourceAlpha ? mask * kQuadrants[q].a / 255 : mask);
      SCOPED_TRACE(q);
      ExpectNear(FilePixel(file, kind.outWidth, x, y), want, 6);
    }
    // Uncovered frame, inside the reduced rectangle: black, alpha 0 or the mask's.
    const int rx = kind.viewWidth / kind.divisor - 3, ry = kind.viewHeight / kind.divisor - 3;
    const Bgra uncovered = FilePixel(file, kind.outWidth, rx, ry);
    EXPECT_EQ(uncovered,
              (Bgra{0, 0, 0, static_cast<std::uint8_t>(keepsSourceAlpha ? 0 : MaskAt(i, rx, ry))}));
    // Canvas beyond the reduced picture: black and transparent.
    EXPECT_EQ(FilePixel(file, kind.outWidth, kind.outWidth - 1, kind.outHeight - 1),
              (Bgra{0, 0, 0, 0}));
  }
}

TEST_F(ExportTest, DrawnWidthIsTruncatedNotRounded) {
  ByteBuffer color, alpha;
  std::int32_t colorSize = 0, alphaSize = 0;
  const std::string wide = SolidSource(799, 700, {200, 100, 50, 255}, "wide.bmp");
  ASSERT_EQ(LoadSourceBmp(wide, color, colorSize, alpha, alphaSize), BmpLoadResult::kLoaded);
  auto colorImage = raster::Image::FromBmp32(color.data(), color.size());
  auto alphaImage = raster::Image::FromBmp32(alpha.data(), alpha.size());
  std::array<Placement, kKindCount> placements{};
  placements[1] = {-401, 0, 1.03f};  // 822 columns end at frame column 420; 823 would reach 421
  ASSERT_FALSE(ExportPortrait({colorImage, alphaImage, true}, g_kinds, g_masks, placements, 1,
                              m_dir / "out"));
  const auto file = Output(33);
  const Bgra covered = FilePixel(file, 512, 420, 300);
  EXPECT_EQ(covered.r, 50);
  EXPECT_EQ(FilePixel(file, 512, 421, 300), (Bgra{0, 0, 0, 0}));
}

// An opaque source's alpha frames are filled rather than resampled; the files
// must not tell the difference.
TEST_F(ExportTest, OpaqueShortcutWritesTheSameFiles) {
  ByteBuffer color, alpha;
  std::int32_t colorSize = 0, alphaSize = 0;
  const std::string path = WriteFile(
      m_dir / "o.bmp", MakeBmp(97, 61, 24, [](int x, int y) {
        return Bgra{static_cast<std::uint8_t>(x * 2), 9, static_cast<std::uint8_t>(y * 4), 255};
      }));
  ASSERT_EQ(LoadSourceBmp(path, color, colorSize, alpha, alphaSize), BmpLoadResult::kLoaded);
  ASSERT_TRUE(IsOpaqueBmp32({color.data(), color.size()}));
  auto colorImage = raster::Image::FromBmp32(color.data(), color.size());
  auto alphaImage = raster::Image::FromBmp32(alpha.data(), alpha.size());
  // Frames partly uncovered (kind 32's picture one pixel short of the right
  // edge, kind 35's of the bottom), then frames the picture covers (kind 35's
  // ends exactly on the right and bottom edges).
  const Placements placementSets[] = {
      {Placement{-297, -3, 8.0f}, {5, -3, 0.61f}, {100, 50, 1.0f}, {0, -1, 4.033f}, {1, 2, 0.17f}},
      {Placement{-10, -3, 8.0f}, {-7, -5, 10.0f}, {0, 0, 4.21f}, {0, 0, 4.033f}, {0, 0, 4.73f}}};
  EnsureOutputFolder(m_dir / "slow");
  EnsureOutputFolder(m_dir / "fast");
  for (const Placements& placements : placementSets) {
    ASSERT_FALSE(ExportPortrait({colorImage, alphaImage, false}, g_kinds, g_masks, placements, 1,
                                m_dir / "slow"));
    ASSERT_FALSE(ExportPortrait({colorImage, alphaImage, true}, g_kinds, g_masks, placements, 1,
                                m_dir / "fast"));
    for (int kind = 32; kind <= 36; ++kind) {
      SCOPED_TRACE(kind);
      const std::string name = PortraitFileName(kind, 1);
      EXPECT_TRUE(ReadBytes(m_dir / "slow" / name) == ReadBytes(m_dir / "fast" / name));
    }
  }
  EXPECT_FALSE(IsOpaqueBmp32({m_color.data(), m_color.size()}));
}

TEST_F(ExportTest, MissingMaskWritesNothing) {
  const std::uint8_t* saved = g_masks[3];
  g_masks[3] = nullptr;
  const auto failure = Export({});
  g_masks[3] = saved;
  ASSERT_TRUE(failure);
  EXPECT_NE(failure->reason.find("133"), std::string::npos) << failure->reason;
  EXPECT_FALSE(std::filesystem::exists(m_dir / "out" / "00032_00001.bmp"));
}

// What a preview shows of a kind is byte for byte what its file holds.
TEST_F(ExportTest, OneKindsCanvasIsTheFilesPixels) {
  const Placements placements = {
      Placement{-13, 7, 2.37f}, {5, -3, 0.61f}, {100, 50, 1.0f}, {-40, -20, 3.3f}, {1, 2, 0.17f}};
  ASSERT_FALSE(Export(placements));
  raster::Bitmap canvas;
  for (int i = 0; i < kKindCount; ++i) {
    SCOPED_TRACE(32 + i);
    ASSERT_FALSE(RenderKindCanvas({m_colorImage, m_alphaImage, false}, StandardKinds(), g_masks, i,
                                  placements[i], canvas));
    ASSERT_EQ(canvas.width(), StandardKinds()[i].outWidth);
    ASSERT_EQ(canvas.height(), StandardKinds()[i].outHeight);
    const auto file = Output(32 + i);
    ASSERT_EQ(file.size(), 54 + canvas.byteSize());
    EXPECT_EQ(0, std::memcmp(file.data() + 54, canvas.pixels(), canvas.byteSize()));
  }
}

// The kinds and masks come in as arguments: no table of the window's is read.
TEST_F(ExportTest, UsesTheKindsAndMasksItIsGiven) {
  g_kinds = {};
  g_masks = {};
  const Placements placements{};
  ASSERT_FALSE(ExportPortrait({m_colorImage, m_alphaImage, false}, StandardKinds(),
                              FindMasks(BuiltInMaskResources(), nullptr), placements, 1,
                              m_dir / "out"));
  EXPECT_EQ(Output(33).size(), 2097206u);
  KindsTable wrongGrid = StandardKinds();
  wrongGrid[2].outWidth = 128;
  const auto failure =
      ExportPortrait({m_colorImage, m_alphaImage, false}, wrongGrid,
                     FindMasks(BuiltInMaskResources(), nullptr), placements, 2, m_dir / "out");
  ASSERT_TRUE(failure);
  EXPECT_NE(failure->reason.find("132"), std::string::npos) << failure->reason;
  EXPECT_FALSE(std::filesystem::exists(m_dir / "out" / PortraitFileName(32, 2)));
}

// Without a second thread the alpha path runs on this one: the same files.
TEST_F(ExportTest, WithoutASecondThreadTheSameFilesAreWritten) {
  const Placements placements = {
      Placement{-13, 7, 2.37f}, {5, -3, 0.61f}, {100, 50, 1.0f}, {-40, -20, 3.3f}, {1, 2, 0.17f}};
  ASSERT_FALSE(Export(placements, 1));
  RefuseThreadsForTesting(true);
  const auto failure = Export(placements, 2);
  RefuseThreadsForTesting(false);
  ASSERT_FALSE(failure) << failure->reason;
  for (int kind = 32; kind <= 36; ++kind) {
    SCOPED_TRACE(kind);
    EXPECT_TRUE(Output(kind, 1) == Output(kind, 2));
  }
}

// What stands in `folder`, by name.
std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Five files or none: whichever kind fails, and however (a frame whose memory
// cannot be had, a folder standing where a file must go, an exception on a
// staging thread), the number's old files stay as they were, no new file and
// no temporary file is left, and the failure says what happened.
TEST_F(ExportTest, AFailedSaveLeavesTheOldFilesOfTheNumber) {
  struct Case {
    const char* name;
    int failingKind;  // index
    enum { kMemory, kFolderInTheWay, kThrowWhileStaging } how;
  };
  const Case cases[] = {
      {"32 cannot be rendered (33, made first, was staged)", 0, Case::kMemory},
      {"35 cannot be rendered", 3, Case::kMemory},
      {"a folder at 34", 2, Case::kFolderInTheWay},
      {"a staging thread throws", -1, Case::kThrowWhileStaging},
  };
  const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path out = m_dir / "out";
    std::filesystem::remove_all(out);
    std::filesystem::create_directories(out);
    for (int kind : {32, 33, 36}) WriteFile(out / PortraitFileName(kind, 1), old);
    KindsTable kinds = StandardKinds();
    if (c.how == Case::kMemory) kinds[c.failingKind].viewWidth = 1 << 29;  // no bitmap is so wide
    if (c.how == Case::kFolderInTheWay) {
      std::filesystem::create_directory(out / PortraitFileName(32 + c.failingKind, 1));
    }
    if (c.how == Case::kThrowWhileStaging) {
      OnTemporaryWrittenForTesting([] { throw std::bad_alloc(); });
    }
    const auto failure =
        ExportPortrait({m_colorImage, m_alphaImage, false}, kinds, g_masks, Placements{}, 1, out);
    OnTemporaryWrittenForTesting(nullptr);

    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->placedKinds, 0);
    if (c.how == Case::kMemory) {
      const std::string kind = std::to_string(32 + c.failingKind);
      EXPECT_EQ(failure->file, "") << "nothing was written, so no file is named";
      EXPECT_EQ(failure->reason, "内存不足，无法生成 " + kind + " 号头像");
      EXPECT_EQ(ExportFailureText(*failure),
                "保存失败：内存不足，无法生成 " + kind + " 号头像。没有写入任何文件。");
    } else if (c.how == Case::kFolderInTheWay) {
      EXPECT_EQ(failure->file, (out / "00034_00001.bmp").string());
      EXPECT_EQ(failure->reason, "这是一个文件夹");
    } else {
      EXPECT_NE(failure->file.find(".bmp"), std::string::npos) << failure->file;
      EXPECT_EQ(failure->reason, "std::bad_alloc");
    }
    std::vector<std::string> expected = {"00032_00001.bmp", "00033_00001.bmp", "00036_00001.bmp"};
    if (c.how == Case::kFolderInTheWay) expected.insert(expected.begin() + 2, "00034_00001.bmp");
    EXPECT_EQ(Names(out), expected);
    for (int kind : {32, 33, 36}) {
      EXPECT_TRUE(ReadBytes(out / PortraitFileName(kind, 1)) == old) << kind;
    }
  }
}

// The error box names the file, and says whether anything was replaced.
TEST(ExportFailureTextTest, SaysWhatWasReplaced) {
  const ExportFailure staged{{"BMPOUT/00034_00001.bmp", "Is a directory"}, 0};
  EXPECT_EQ(ExportFailureText(staged),
            "无法写入文件“BMPOUT/00034_00001.bmp”：Is a directory。\n"
            "没有替换任何头像文件，这张头像仍可再次保存。");
  const ExportFailure renamed{{"BMPOUT/00035_00001.bmp", "No space left on device"}, 3};
  EXPECT_NE(ExportFailureText(renamed).find("此前的头像文件已替换"), std::string::npos);
}

#ifndef _WIN32  // fork; on Windows, tests/imaging/windows_files_test.cpp sweeps a dead writer's
// Only our own pattern, and only of a process that no longer runs, is removed.
TEST_F(ExportTest, RemovesTemporariesOfWritersThatDied) {
  const pid_t dead = ::fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
  const std::string deadName = ".visage-" + std::to_string(dead) + "-7.tmp";
  const std::string liveName = ".visage-" + std::to_string(::getppid()) + "-7.tmp";
  const std::vector<std::string> kept = {liveName, ".visage-" + std::to_string(dead) + "-7.tmp.bak",
                                         ".visage-" + std::to_string(dead) + "-x.tmp", "notes.tmp"};
  for (const std::string& name : kept) WriteFile(m_dir / "out" / name, {1});
  WriteFile(m_dir / "out" / deadName, {1});
  ASSERT_FALSE(Export({}));
  EXPECT_FALSE(std::filesystem::exists(m_dir / "out" / deadName));
  for (const std::string& name : kept) {
    EXPECT_TRUE(std::filesystem::exists(m_dir / "out" / name)) << name;
  }
}
#endif

TEST(PortraitFileNameTest, FiveDigitsAtLeastAndASign) {
  EXPECT_EQ(PortraitFileName(32, 1), "00032_00001.bmp");
  EXPECT_EQ(PortraitFileName(36, 7), "00036_00007.bmp");
  EXPECT_EQ(PortraitFileName(32, 123456), "00032_123456.bmp");
  EXPECT_EQ(PortraitFileName(33, -3), "00033_-00003.bmp");
}

// OnSave through a fake window, in a scratch current directory.
class SaveTest : public EditingTest {
 protected:
  void SetUp() override {
    EditingTest::SetUp();
    m_previous = std::filesystem::current_path();
    std::filesystem::current_path(m_dir);
    Select(QuadrantSource());
    for (int i = 0; i < 4; ++i) OnNextStep(port);
  }
  void TearDown() override {
    std::filesystem::current_path(m_previous);
    EditingTest::TearDown();
  }
  bool Written(const char* name) { return std::filesystem::exists(m_dir / "BMPOUT" / name); }
  std::filesystem::path m_previous;
};

TEST_F(SaveTest, EmptyNumberSavesAsOneAndEndsThePortrait) {
  ASSERT_FALSE(std::filesystem::exists(m_dir / "BMPOUT"));
  g_offsetX = 5;
  g_scale = 0.5f;
  OnSave(port);
  EXPECT_EQ(port.texts[IDC_RESOURCE_NUMBER], "1");
  for (const char* name : {"00032_00001.bmp", "00033_00001.bmp", "00034_00001.bmp",
                           "00035_00001.bmp", "00036_00001.bmp"})
    EXPECT_TRUE(Written(name)) << name;
  EXPECT_EQ(g_kinds[4].savedX, 5);
  EXPECT_EQ(g_kinds[4].savedScale, 0.5f);
  EXPECT_EQ(g_editing, 0);
  EXPECT_FALSE(g_sourceImage);
  EXPECT_EQ(port.cropClears, 1);
  EXPECT_EQ(Buttons(), "0001");
  EXPECT_TRUE(port.messages.empty());
}

TEST_F(SaveTest, TypedNumbersNameTheFiles) {
  const struct {
    const char* typed;
    const char* file;
  } cases[] = {
      {"7", "00032_00007.bmp"}, {"123456", "00032_123456.bmp"}, {"-3", "00032_-00003.bmp"}};
  const SharedSource source = g_source;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    InstallSource(port, source);
    g_editing = 1;
    port.texts[IDC_RESOURCE_NUMBER] = c.typed;
    OnSave(port);
    EXPECT_TRUE(Written(c.file));
    EXPECT_EQ(port.texts[IDC_RESOURCE_NUMBER], c.typed);
  }
}

TEST_F(SaveTest, FailedFileKeepsThePortraitForASecondSave) {
  std::filesystem::create_directories(m_dir / "BMPOUT" / "00035_00001.bmp");
  port.yesNoAnswers = {true, true};  // replace what stands there, both times
  OnSave(port);
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_NE(port.messages[0].text.find("00035_00001.bmp"), std::string::npos);
  EXPECT_EQ(port.messages[0].kind, MessageBoxKind::kAppWarning);
  EXPECT_TRUE(Enabled(IDC_SAVE));
  EXPECT_EQ(g_editing, 1);
  EXPECT_TRUE(g_sourceImage);
  EXPECT_EQ(port.cropClears, 0);
  EXPECT_FALSE(Written("00036_00001.bmp"));

  std::filesystem::remove(m_dir / "BMPOUT" / "00035_00001.bmp");
  OnSave(port);
  EXPECT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(std::filesystem::file_size(m_dir / "BMPOUT" / "00035_00001.bmp"), 65590u);
  EXPECT_EQ(g_editing, 0);
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(m_dir / "BMPOUT"))
    files += entry.is_regular_file();
  EXPECT_EQ(files, 5u) << "no temporary file left behind";
}

// Each kind placed differently through the handlers: every file equals the
// export of the placements the test worked out itself, kind by kind, from the
// file decoded afresh into a colour and an alpha image (the window keeps the
// colour image alone and reads the alpha from it).
TEST_F(ExportTest, WindowSaveSendsEachKindItsOwnPlacement) {
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(m_dir);
  Select(WriteFile(m_dir / "q.bmp", MakeBmp(kSide, kSide / 2 + 7, 32, QuadrantPixel)));
  Placements wanted{};
  int x = 0, y = 0;
  float scale = 1.0f;
  for (int i = 0; i < kKindCount; ++i) {
    const int dx = 13 * i - 20, dy = 31 - 9 * i;  // a different move on each axis
    OnLButtonDown(port, MK_LBUTTON, Inside(100, 100));
    OnMouseMove(port, MK_LBUTTON, Inside(100 + dx, 100 + dy));
    OnLButtonUp(port, 0, Inside(100 + dx, 100 + dy));
    x += dx;
    y += dy;
    for (int notch = 0; notch < i + 1; ++notch) {
      OnMouseWheel(port, 0, 120, port.ToScreen(Inside(50, 50)));
      scale = ZoomIn(scale, g_sensitivity);
    }
    wanted[i] = {x, y, scale};
    if (i < kKindCount - 1) OnNextStep(port);
  }
  port.texts[IDC_RESOURCE_NUMBER] = "4";
  OnSave(port);
  std::filesystem::current_path(previous);
  ASSERT_TRUE(port.messages.empty()) << port.messages[0].text;

  ByteBuffer color, alpha;
  std::int32_t colorSize = 0, alphaSize = 0;
  ASSERT_EQ(LoadSourceBmp(m_dir / "q.bmp", color, colorSize, alpha, alphaSize),
            BmpLoadResult::kLoaded);
  ASSERT_FALSE(alpha.empty());
  const raster::Image colorImage = raster::Image::FromBmp32(color.data(), color.size());
  const raster::Image alphaImage = raster::Image::FromBmp32(alpha.data(), alpha.size());
  ASSERT_FALSE(ExportPortrait({colorImage, alphaImage, false}, StandardKinds(),
                              FindMasks(BuiltInMaskResources(), nullptr), wanted, 4,
                              m_dir / "out"));
  for (int kind = 32; kind <= 36; ++kind) {
    SCOPED_TRACE(kind);
    const std::string name = PortraitFileName(kind, 4);
    EXPECT_TRUE(ReadBytes(m_dir / "BMPOUT" / name) == ReadBytes(m_dir / "out" / name));
  }
}

// Declining to abandon after a failed save leaves the portrait and every
// button as they were, so the same placements still save.
TEST_F(SaveTest, FailedSaveThenContinueAndCancelStillSaves) {
  std::filesystem::create_directories(m_dir / "BMPOUT" / "00035_00001.bmp");
  port.yesNoAnswers = {true, true};  // replace what stands there, both times
  OnSave(port);
  ASSERT_EQ(Buttons(), "0011");
  const int fileDialogs = port.fileDialogs;
  port.okCancelAnswers.push_back(false);
  OnContinue(port);
  EXPECT_EQ(port.questions.size(), 1u);
  EXPECT_EQ(port.fileDialogs, fileDialogs);
  EXPECT_EQ(Buttons(), "0011");
  EXPECT_EQ(g_editing, 1);

  std::filesystem::remove(m_dir / "BMPOUT" / "00035_00001.bmp");
  OnSave(port);
  EXPECT_EQ(g_editing, 0);
  EXPECT_TRUE(Written("00035_00001.bmp"));
  EXPECT_TRUE(Written("00036_00001.bmp"));
}

// An exception on a save's helper thread ends the save with a message, not a
// hang: nothing is placed and the portrait can be saved again.
TEST_F(SaveTest, AnExceptionWhileSavingIsToldAndNothingIsPlaced) {
  OnTemporaryWrittenForTesting([] { throw std::bad_alloc(); });
  OnSave(port);
  OnTemporaryWrittenForTesting(nullptr);
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_NE(port.messages[0].text.find("std::bad_alloc"), std::string::npos);
  EXPECT_NE(port.messages[0].text.find("没有替换任何头像文件"), std::string::npos);
  EXPECT_TRUE(Names(m_dir / "BMPOUT").empty());
  EXPECT_TRUE(Enabled(IDC_SAVE));
  OnSave(port);
  EXPECT_EQ(Names(m_dir / "BMPOUT"),
            (std::vector<std::string>{"00032_00001.bmp", "00033_00001.bmp", "00034_00001.bmp",
                                      "00035_00001.bmp", "00036_00001.bmp", "recipes"}));
}

// After a failed save, "继续制作下一张" gives the portrait up only when asked
// to: confirmed, 保存 goes with it, whether or not a new picture is chosen.
TEST_F(SaveTest, FailedSaveThenContinueAndAbandonDisablesSave) {
  std::filesystem::create_directories(m_dir / "BMPOUT" / "00035_00001.bmp");
  port.yesNoAnswers = {true};
  OnSave(port);
  ASSERT_TRUE(Enabled(IDC_SAVE));
  for (const bool chooseAnother : {false, true}) {
    SCOPED_TRACE(chooseAnother);
    port.okCancelAnswers.push_back(true);
    port.fileAnswers.push_back(chooseAnother ? std::optional(QuadrantSource(90, 70))
                                             : std::nullopt);
    OnContinue(port);
    EXPECT_FALSE(Enabled(IDC_SAVE));
    EXPECT_EQ(g_editing, chooseAnother ? 1 : 0);
  }
}

}  // namespace
}  // namespace visage::testing
