/*
 * Checks the path from a colour canvas, an alpha canvas and a mask to a finished BMP file. Most
 * fixture tests choose masks, build canvases with MakeCanvases and call Write, which composes the
 * alpha into the colour canvas and then saves it; the two compose functions are also tested on
 * plain buffers. Masks reach Write through the global g_masks, so they must be set before it is
 * called. The file tests look at the folder's entries as well as the result, since a save goes
 * through a temporary file that must be gone afterwards, whether it succeeded, failed or was
 * stopped by a signal.
 */
#include <gtest/gtest.h>

#ifndef _WIN32  // fork and signals: the termination test below
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstring>
#include <optional>
#include <random>

#include "imaging/bmp_header.h"
#include "imaging/masks.h"
#include "imaging/portrait_alpha.h"
#include "imaging/portrait_writer.h"
#include "imaging/replace_file.h"
#include "imaging/source_bmp.h"
#include "tests/imaging/bmp_fixture.h"

namespace visage {
namespace {

using testing::Bytes;
using testing::GetU32;

// Gives each test the masks it wants and puts the originals back afterwards.
class PortraitWriterTest : public ::testing::Test {
 protected:
  // Runs even when an ASSERT leaves the test early, so neither the masks nor the write limit, both
  // global, carries over into the next test.
  void TearDown() override {
    g_masks = m_saved;
    FailWritesAfterForTesting(std::nullopt);
  }

  // Every mask pixel of `kind` set to blue, green, red = `bytes`.
  void UseUniformMask(int kind, std::array<std::uint8_t, 3> bytes) {
    // g_masks holds a bare pointer, so the bytes live in the fixture, which lasts until after
    // TearDown has put the old pointers back.
    Bytes& mask = m_masks[kind];
    // Two zero bytes follow the pixels, as in the built-in masks; the loop below stops short of
    // them.
    mask.assign(MaskPixelBytes(kind) + 2, 0);
    for (std::size_t i = 0; i + 2 < mask.size(); i += 3) std::memcpy(&mask[i], bytes.data(), 3);
    g_masks[kind] = mask.data();
  }

  void UseBuiltInMasks() { LoadMasks(BuiltInMaskResources(), nullptr); }

  // A colour canvas of distinct colours (alpha bytes 0x5A) and an alpha canvas
  // with `green` in every pixel's green byte.
  static void MakeCanvases(int kind, std::uint8_t green, Bytes& color, Bytes& alpha) {
    const std::size_t pixels = std::size_t{4} * kMaskGrids[kind].width * kMaskGrids[kind].height;
    color.assign(pixels, 0);
    alpha.assign(pixels, 0);
    for (std::size_t i = 0; i < pixels; i += 4) {
      // Blue and green are the low and high byte of the pixel number, red is blue plus 77, each
      // modulo 256. Pixel 300 gets blue 44, green 1, red 121, so a shifted or swapped pixel shows
      // up.
      color[i] = static_cast<std::uint8_t>(i / 4);
      color[i + 1] = static_cast<std::uint8_t>(i / 1024);
      color[i + 2] = static_cast<std::uint8_t>(i / 4 + 77);
      color[i + 3] = 0x5A;
      alpha[i] = alpha[i + 2] = 0x11;  // only green may be read
      alpha[i + 1] = green;
    }
  }

  // Composes the kind's alpha (kinds 34 and 36 take the mask alone) and
  // writes the canvas.
  bool Write(int kind, Bytes& color, const Bytes& alpha, const std::filesystem::path& file,
             Failure* error = nullptr) {
    const MaskGrid grid = kMaskGrids[kind];
    const AlphaRule rule =
        kind == 2 || kind == 4 ? AlphaRule::kMaskAlone : AlphaRule::kMaskTimesSourceAlpha;
    // Writes the alpha into the caller's canvas, so `color` is changed even if the save then
    // fails. Its old alpha bytes do not enter the result, which is why tests can reuse one canvas
    // for several calls.
    ComposePortraitAlpha(color.data(), alpha.data(), g_masks[kind],
                         static_cast<std::size_t>(grid.width) * grid.height, rule);
    return WritePortraitBmp(color.data(), file, grid.width, grid.height, error);
  }

  testing::TempDir m_dir;

 private:
  std::array<const std::uint8_t*, kKindCount> m_saved = g_masks;
  std::array<Bytes, kKindCount> m_masks;
};

TEST_F(PortraitWriterTest, ComposesAlphaByKind) {
  struct Case {
    int kind;
    std::array<std::uint8_t, 3> mask;
    std::uint8_t green;
    std::uint8_t alpha;
  };
  // The scaled kinds compute mask * green / 255 and drop the fraction: 200 * 100 / 255 = 78.4
  // gives 78, and 1 * 254 / 255 gives 0. Kinds 2 and 4 ignore green, so 200 stays 200 even with
  // green 0.
  const Case cases[] = {
      {0, {255, 255, 255}, 255, 255},
      {0, {200, 200, 200}, 100, 78},
      {0, {1, 1, 1}, 254, 0},
      {1, {200, 200, 200}, 100, 78},
      {3, {128, 128, 128}, 255, 128},
      {3, {255, 255, 255}, 0, 0},
      {2, {200, 200, 200}, 0, 200},
      {2, {200, 200, 200}, 100, 200},
      {4, {77, 77, 77}, 0, 77},
      // which of a mask pixel's three bytes each kind reads
      {0, {10, 20, 30}, 255, 20},
      {2, {10, 20, 30}, 255, 10},
      {4, {10, 20, 30}, 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind index " << c.kind << ", mask " << int{c.mask[1]}
                                      << ", green " << int{c.green});
    UseUniformMask(c.kind, c.mask);
    Bytes color, alpha;
    MakeCanvases(c.kind, c.green, color, alpha);
    // Write changes the canvas in place, so the colours are compared with this copy. The alpha
    // bytes start as 0x5A, which is 90 and no case's result, so a pixel passed over would be
    // noticed.
    const Bytes before = color;
    ASSERT_TRUE(Write(c.kind, color, alpha, m_dir / "out.bmp"));
    const Bytes file = testing::ReadFile(m_dir / "out.bmp");
    ASSERT_EQ(file.size(), 54 + color.size());
    for (std::size_t i = 0; i < color.size(); i += 4) {
      ASSERT_EQ(color[i + 3], c.alpha) << i;  // in place, and in the file
      ASSERT_EQ(file[54 + i + 3], c.alpha) << i;
      ASSERT_EQ(0, std::memcmp(&file[54 + i], &before[i], 3)) << i;  // colours untouched
    }
  }
}

// Each pixel's alpha by its rule, for runs of every length around the
// eight-pixel steps; colours untouched.
TEST(ComposePortraitAlpha, EveryPixelFollowsItsRule) {
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 rng(5);
  const auto random = [&](std::size_t n) {
    Bytes bytes(n);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    return bytes;
  };
  for (const std::size_t pixels : {0, 1, 7, 8, 10, 11, 12, 19, 20, 64, 101}) {
    SCOPED_TRACE(pixels);
    const Bytes mask = random(3 * pixels), alpha = random(4 * pixels), color = random(4 * pixels);
    Bytes alone = color, scaled = color;
    // The alpha canvas may be null here because this rule takes its value from the mask alone.
    ComposePortraitAlpha(alone.data(), nullptr, mask.data(), pixels, AlphaRule::kMaskAlone);
    ComposePortraitAlpha(scaled.data(), alpha.data(), mask.data(), pixels,
                         AlphaRule::kMaskTimesSourceAlpha);
    for (std::size_t i = 0; i < pixels; ++i) {
      for (int c = 0; c < 3; ++c) {
        ASSERT_EQ(alone[4 * i + c], color[4 * i + c]);
        ASSERT_EQ(scaled[4 * i + c], color[4 * i + c]);
      }
      // The two rules read different mask bytes: the first one alone, or the second one scaled by
      // the alpha canvas's green. A mask byte of 200 with green 150 gives 30000 / 255 = 117.6,
      // stored as 117.
      ASSERT_EQ(alone[4 * i + 3], mask[3 * i]) << i;
      ASSERT_EQ(scaled[4 * i + 3], mask[3 * i + 1] * alpha[4 * i + 1] / 255) << i;
    }
  }
}

// The mask inside a top-left rectangle, nothing outside: what the general rule
// gives with an alpha canvas white on that rectangle and black elsewhere. The
// mask's three bytes differ, so only its green byte can pass.
TEST(ComposeMaskWithinRect, MatchesTheGeneralRuleWithAWhiteRectangle) {
  constexpr int kWidth = 29, kHeight = 5;
  Bytes mask(3 * kWidth * kHeight);
  // Neighbouring bytes lie 37 apart modulo 256: the first pixel is 11, 48, 85, and only 48 is the
  // right alpha for it.
  for (std::size_t i = 0; i < mask.size(); ++i) mask[i] = static_cast<std::uint8_t>(37 * i + 11);
  // Covers a small rectangle, the whole canvas, zero width, one taller than the canvas, one a
  // single column short, and one larger in both directions, which must be clipped to the canvas.
  for (const auto& [rectWidth, rectHeight] : {std::pair{4, 3},
                                              {kWidth, kHeight},
                                              {0, 2},
                                              {9, 9},
                                              {kWidth - 1, kHeight},
                                              {19, 4},
                                              {40, 40}}) {
    SCOPED_TRACE(::testing::Message() << rectWidth << "x" << rectHeight);
    Bytes alpha(4 * kWidth * kHeight, 0);
    for (int y = 0; y < std::min(rectHeight, kHeight); ++y) {
      for (int x = 0; x < std::min(rectWidth, kWidth); ++x) {
        std::memset(&alpha[4 * (y * kWidth + x)], 0xFF, 4);
      }
    }
    // Both canvases start out as 0x5A throughout. Outside the rectangle the alpha must therefore
    // be actively set to 0, and a colour byte that gets touched shows as a difference.
    Bytes expected(4 * kWidth * kHeight, 0x5A), got = expected;
    ComposePortraitAlpha(expected.data(), alpha.data(), mask.data(), kWidth * kHeight,
                         AlphaRule::kMaskTimesSourceAlpha);
    ComposeMaskWithinRect(got.data(), mask.data(), kWidth, kHeight, rectWidth, rectHeight);
    EXPECT_EQ(got, expected);
  }
}

TEST_F(PortraitWriterTest, WritesTheHeaderOfEachKind) {
  UseBuiltInMasks();
  // Each size is 54 header bytes plus four bytes per pixel: 54 + 4 * 256 * 256 = 262198 for the
  // first kind.
  const std::uint32_t sizes[] = {262198, 2097206, 131126, 65590, 16438};
  for (int kind = 0; kind < kKindCount; ++kind) {
    SCOPED_TRACE(kind);
    Bytes color, alpha;
    MakeCanvases(kind, 255, color, alpha);
    const auto file = m_dir / ("000" + std::to_string(32 + kind) + "_00001.bmp");
    ASSERT_TRUE(Write(kind, color, alpha, file));
    const Bytes bytes = testing::ReadFile(file);
    ASSERT_EQ(bytes.size(), sizes[kind]);
    // The expected header is the template with only file size, width and height filled in. The
    // height is negative, which in a BMP means that the top row comes first, so the pixels can be
    // compared with the canvas as they stand.
    Bytes header(kBmpHeaderTemplate.begin(), kBmpHeaderTemplate.end());
    testing::PutU32(header, 2, sizes[kind]);
    testing::PutU32(header, 18, static_cast<std::uint32_t>(kMaskGrids[kind].width));
    testing::PutU32(header, 22, static_cast<std::uint32_t>(-kMaskGrids[kind].height));
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 54), header);
    EXPECT_EQ(CheckBmpFile(file), BmpCheckResult::kPassed);
    EXPECT_EQ(0, std::memcmp(&bytes[54], color.data(), color.size()));
  }
  const Bytes kind33 = testing::ReadFile(m_dir / "00033_00001.bmp");
  // These are the bytes of -1024, or 0xFFFFFC00, lowest byte first.
  EXPECT_EQ(Bytes(kind33.begin() + 22, kind33.begin() + 26), (Bytes{0x00, 0xFC, 0xFF, 0xFF}));
}

TEST_F(PortraitWriterTest, BuiltInMasksShapeTheAlpha) {
  UseBuiltInMasks();
  Bytes color, alpha;
  // With green at 255 the scaled rule returns the mask value itself, so the alpha read below is
  // the mask's own shape.
  MakeCanvases(0, 255, color, alpha);
  ASSERT_TRUE(Write(0, color, alpha, m_dir / "a.bmp"));
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      if (x >= 240 || y >= 240) {
        ASSERT_EQ(color[4 * (y * 256 + x) + 3], 0) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(color[4 * (120 * 256 + 120) + 3], 255);
  // Kind 36 takes the mask even where the canvas is black and its alpha 0.
  MakeCanvases(4, 0, color, alpha);
  std::fill(color.begin(), color.end(), 0);
  ASSERT_TRUE(Write(4, color, alpha, m_dir / "b.bmp"));
  EXPECT_EQ(color[4 * (10 * 64 + 10) + 3], 255);
}

TEST_F(PortraitWriterTest, ReplacesAnExistingFile) {
  UseBuiltInMasks();
  // The old file is much longer than the new one, so a save that only overwrote its beginning
  // would leave the wrong size.
  testing::WriteFile(m_dir / "out.bmp", Bytes(300000, 0x77));
  Bytes color, alpha;
  MakeCanvases(4, 255, color, alpha);
  ASSERT_TRUE(Write(4, color, alpha, m_dir / "out.bmp"));
  EXPECT_EQ(testing::ReadFile(m_dir / "out.bmp").size(), 16438u);
  EXPECT_EQ(m_dir.Entries(), std::vector<std::string>{"out.bmp"});
}

TEST_F(PortraitWriterTest, AFailedWriteLeavesNothingBehind) {
  UseBuiltInMasks();
  Bytes color, alpha;
  MakeCanvases(2, 255, color, alpha);
  const Bytes old(1000, 0x77);
  testing::WriteFile(m_dir / "old.bmp", old);
  // The limits stop the save before the first byte, inside the header, right after it, just into
  // the pixels, and one byte short of the full 131126.
  for (std::size_t limit : {0, 10, 54, 60, 131125}) {
    SCOPED_TRACE(limit);
    FailWritesAfterForTesting(limit);
    Failure error;
    EXPECT_FALSE(Write(2, color, alpha, m_dir / "old.bmp", &error));
    EXPECT_FALSE(Write(2, color, alpha, m_dir / "new.bmp", &error));
    EXPECT_EQ(error.file, (m_dir / "new.bmp").string());
    EXPECT_EQ(error.reason, "磁盘已满");
    EXPECT_EQ(testing::ReadFile(m_dir / "old.bmp"), old);
    EXPECT_EQ(m_dir.Entries(), std::vector<std::string>{"old.bmp"});
  }
  FailWritesAfterForTesting(std::nullopt);
  EXPECT_TRUE(Write(2, color, alpha, m_dir / "old.bmp"));  // the cause gone, the same save works
  EXPECT_EQ(testing::ReadFile(m_dir / "old.bmp").size(), 131126u);
}

// Staged files wait under temporary names until placed, in the order the
// caller chooses; one given up leaves nothing.
TEST_F(PortraitWriterTest, StagedFilesWaitUntilPlaced) {
  const Bytes old(1000, 0x77);
  testing::WriteFile(m_dir / "b.bmp", old);
  const Bytes pixels(4 * 3 * 2, 0x42);
  // The optionals let the test destroy one staged file midway: resetting c must remove its
  // temporary.
  std::optional<StagedFile> a(std::in_place), b(std::in_place), c(std::in_place);
  for (auto [staged, name] : {std::pair{&a, "a.bmp"}, {&b, "b.bmp"}, {&c, "c.bmp"}}) {
    ASSERT_TRUE(StagePortraitBmp(pixels.data(), m_dir / name, 3, 2, **staged, nullptr));
  }
  EXPECT_EQ(m_dir.Entries().size(), 4u);  // b.bmp as it was, and three temporaries
  EXPECT_EQ(testing::ReadFile(m_dir / "b.bmp"), old);

  // b goes before a although it was staged second, and its old content stays until this call.
  ASSERT_TRUE(b->Place(nullptr, FolderSync::kEach));
  c.reset();  // given up
  ASSERT_TRUE(a->Place(nullptr, FolderSync::kByCaller));
  EXPECT_EQ(m_dir.Entries(), (std::vector<std::string>{"a.bmp", "b.bmp"}));
  EXPECT_EQ(testing::ReadFile(m_dir / "b.bmp").size(), 54u + pixels.size());
  EXPECT_EQ(testing::ReadFile(m_dir / "a.bmp"), testing::ReadFile(m_dir / "b.bmp"));
}

TEST_F(PortraitWriterTest, NamesTheFileAndTheSystemsReason) {
  UseBuiltInMasks();
  Bytes color, alpha;
  MakeCanvases(3, 255, color, alpha);
  std::filesystem::create_directory(m_dir / "folder.bmp");
  testing::WriteFile(m_dir / "plain", {1, 2, 3});
  struct Case {
    std::filesystem::path file;
    const char* reason;
  };
  const Case cases[] = {
      {m_dir / "folder.bmp", "这是一个文件夹"},                 // a folder where the file must go
      {m_dir / "plain" / "out.bmp", "路径中有一项不是文件夹"},  // a file where the folder must go
      {m_dir / "missing" / "out.bmp", "文件或文件夹不存在"},
  };
  for (const Case& c : cases) {
    Failure error;
    EXPECT_FALSE(Write(3, color, alpha, c.file, &error));
    // The error names the file the caller asked for, not the temporary one.
    EXPECT_EQ(error.file, c.file.string());
    EXPECT_EQ(error.reason, c.reason);
    EXPECT_FALSE(Write(3, color, alpha, c.file));  // no error asked for
  }
  // The missing folder was not created, and no attempt left a temporary file behind.
  EXPECT_EQ(m_dir.Entries(), (std::vector<std::string>{"folder.bmp", "plain"}));
  EXPECT_TRUE(std::filesystem::is_empty(m_dir / "folder.bmp"));
}

#ifdef _WIN32
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// Root ignores permission bits, so the refusal must come from the writer.
TEST_F(PortraitWriterTest, RefusesAnExistingFileWithoutWriteBits) {
  UseBuiltInMasks();
  Bytes color, alpha;
  MakeCanvases(4, 255, color, alpha);
  const Bytes old(100, 0x77);
  testing::WriteFile(m_dir / "locked.bmp", old);
  std::filesystem::permissions(m_dir / "locked.bmp", std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::group_read);
  Failure error;
  // Replacing a file by renaming needs write permission on the folder, not on the file, so the
  // missing write bits would not stop it by themselves.
  EXPECT_FALSE(Write(4, color, alpha, m_dir / "locked.bmp", &error));
  EXPECT_EQ(error.file, (m_dir / "locked.bmp").string());
  EXPECT_EQ(error.reason, "没有权限");
  EXPECT_EQ(testing::ReadFile(m_dir / "locked.bmp"), old);
  EXPECT_EQ(m_dir.Entries(), std::vector<std::string>{"locked.bmp"});
  // Any write bit will do; Windows keeps one, the owner's.
  const auto writeBit =
      kWindows ? std::filesystem::perms::owner_write : std::filesystem::perms::group_write;
  std::filesystem::permissions(m_dir / "locked.bmp", writeBit, std::filesystem::perm_options::add);
  EXPECT_TRUE(Write(4, color, alpha, m_dir / "locked.bmp"));
}

#ifndef _WIN32
// A writer stopped by SIGTERM or SIGINT in the middle of a file leaves no
// temporary file behind. (Linux only: Wine cannot send a console Ctrl+C.)
TEST_F(PortraitWriterTest, TerminationRemovesTheTemporaryFile) {
  UseBuiltInMasks();
  Bytes color, alpha;
  MakeCanvases(4, 255, color, alpha);
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    // The hook captures nothing, so the signal number reaches it through a static, set before the
    // fork so that the child has it too.
    static int s_signal;
    s_signal = signal;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Installed after the fork, so only the child has the hook. Exit codes 3, 4 and 5 tell apart
      // a missing temporary, a signal that did not end the process, and a failed change of folder.
      OnTemporaryWrittenForTesting([] {
        if (std::filesystem::is_empty(".")) ::_exit(3);  // the temporary must be there now
        ::raise(s_signal);
      });
      // The hook looks for the temporary in the current folder, so the child moves there first and
      // then saves under a relative name.
      if (::chdir(m_dir.path().c_str()) != 0) ::_exit(5);
      Write(4, color, alpha, "out.bmp");
      ::_exit(4);  // not reached when the signal ends the process
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child must die of the signal itself; cleaning up and then exiting with a code would not
    // pass.
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_TRUE(m_dir.Entries().empty());
  }
}
#endif

TEST_F(PortraitWriterTest, RefusesSizesItCannotWrite) {
  const Bytes pixels(16, 0);
  Failure error;
  // A width or height of zero and a negative width are refused. So is 40000 by 40000, whose
  // 6,400,000,000 pixel bytes do not fit the header's 32-bit size. The buffer holds only 16 bytes,
  // so refusal must come before the pixels are read.
  for (const auto& [width, height] : {std::pair{0, 2}, {2, 0}, {-2, 2}, {40000, 40000}}) {
    SCOPED_TRACE(::testing::Message() << width << " x " << height);
    EXPECT_FALSE(WritePortraitBmp(pixels.data(), m_dir / "a.bmp", width, height, &error));
    EXPECT_EQ(error.file, (m_dir / "a.bmp").string());
    EXPECT_NE(error.reason.find("cannot be written"), std::string::npos) << error.reason;
  }
  EXPECT_FALSE(WritePortraitBmp(nullptr, m_dir / "a.bmp", 2, 2, &error));
  EXPECT_TRUE(m_dir.Entries().empty());
}

TEST_F(PortraitWriterTest, TakesTheHeightsAbsoluteValue) {
  UseBuiltInMasks();
  Bytes color, alpha;
  MakeCanvases(4, 255, color, alpha);
  // A height of -64 must give the same file as 64: the stored height is -64 either way, and the
  // size is 54 + 4 * 64 * 64 = 16438.
  ASSERT_TRUE(WritePortraitBmp(color.data(), m_dir / "a.bmp", 64, -64));
  const Bytes bytes = testing::ReadFile(m_dir / "a.bmp");
  EXPECT_EQ(static_cast<std::int32_t>(GetU32(&bytes[22])), -64);
  EXPECT_EQ(bytes.size(), 16438u);
}

}  // namespace
}  // namespace visage
