/*
 * Pins down the cheap check of a BMP, which looks at the two signature bytes and then compares the
 * size field with the real length. The byte-level cases touch no disk, so they can claim lengths
 * past 4 GB. The file-level ones write small files to a temporary folder and expect the same
 * verdicts from them. A path that gives no readable file gets a verdict of its own, kept apart
 * from wrong or damaged content.
 */
#include <gtest/gtest.h>
#ifndef _WIN32  // mkfifo: Windows has no named pipes in folders
#include <sys/stat.h>
#endif

#include "imaging/source_bmp.h"
#include "tests/imaging/bmp_fixture.h"

namespace visage {
namespace {

using testing::Bytes;

TEST(CheckBmpBytes, LooksAtSignatureThenSizeField) {
  struct Case {
    Bytes head;
    std::uint64_t length;
    BmpCheckResult result;
  };
  using R = BmpCheckResult;
  // The size field is little-endian: 0x36, 0, 4, 0 is 4 * 65536 + 54 = 262198. In the last case
  // only the low 32 bits of the length match, so a length narrowed to 32 bits would pass by
  // mistake.
  const Case cases[] = {
      {{}, 0, R::kNotBmp},
      {{'B'}, 1, R::kNotBmp},
      {{'M', 'B', 6, 0, 0, 0}, 6, R::kNotBmp},
      {{'B', 'M'}, 2, R::kDamaged},  // the missing size bytes read as 0
      {{'B', 'M', 6, 0, 0, 0}, 6, R::kPassed},
      {{'B', 'M', 6, 0, 0, 0}, 7, R::kDamaged},
      {{'B', 'M', 6, 0, 0, 0}, 5, R::kDamaged},
      {{'B', 'M', 0x36, 0, 4, 0}, 262198, R::kPassed},
      {{'B', 'M', 0x36, 0, 4, 0, 0xFF}, 262198, R::kPassed},  // bytes past the sixth play no part
      {{'B', 'M', 6, 0, 0, 0}, (std::uint64_t{1} << 32) + 6, R::kDamaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.head) + " of " + std::to_string(c.length));
    EXPECT_EQ(CheckBmpBytes(c.head, c.length), c.result);
  }
}

TEST(CheckBmpFile, ChecksTheFileOnDisk) {
  const testing::TempDir dir;
  // Three 24-bit pixels take 9 bytes, padded to 12, so this file has 54 + 2 * 12 = 78 bytes. With
  // one byte more it has 79, while its size field still says 78.
  const Bytes valid = testing::MakeBmp(testing::Distinct, 3, 2, 24, true);
  Bytes longer = valid;
  longer.push_back(0);
  testing::WriteFile(dir / "valid.bmp", valid);
  testing::WriteFile(dir / "longer.bmp", longer);
  testing::WriteFile(dir / "empty.bmp", {});
  testing::WriteFile(dir / "bm.bmp", {'B', 'M'});
  testing::WriteFile(dir / "text.bmp", {'h', 'e', 'l', 'l', 'o', '\n'});

  EXPECT_EQ(CheckBmpFile(dir / "valid.bmp"), BmpCheckResult::kPassed);
  EXPECT_EQ(CheckBmpFile(dir / "longer.bmp"), BmpCheckResult::kDamaged);
  EXPECT_EQ(CheckBmpFile(dir / "empty.bmp"), BmpCheckResult::kNotBmp);
  EXPECT_EQ(CheckBmpFile(dir / "bm.bmp"), BmpCheckResult::kDamaged);
  EXPECT_EQ(CheckBmpFile(dir / "text.bmp"), BmpCheckResult::kNotBmp);
}

TEST(CheckBmpFile, AcceptsAReadOnlyFile) {
  const testing::TempDir dir;
  testing::WriteFile(dir / "valid.bmp", testing::MakeBmp(testing::Distinct, 3, 2, 32, false));
  // This replaces all the permission bits, so for an ordinary user an open that also asks for
  // write access would fail.
  std::filesystem::permissions(dir / "valid.bmp", std::filesystem::perms::owner_read);
  EXPECT_EQ(CheckBmpFile(dir / "valid.bmp"), BmpCheckResult::kPassed);
  ByteBuffer color, alpha;
  std::int32_t colorSize = 0, alphaSize = 0;
  EXPECT_EQ(LoadSourceBmp(dir / "valid.bmp", color, colorSize, alpha, alphaSize),
            BmpLoadResult::kLoaded);
}

TEST(CheckBmpFile, RefusesSilentlyWhatCannotBeRead) {
  const testing::TempDir dir;
#ifndef _WIN32
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);  // must not wait for a writer
  EXPECT_EQ(CheckBmpFile(dir / "pipe"), BmpCheckResult::kRefusedSilently);
#endif
  EXPECT_EQ(CheckBmpFile(""), BmpCheckResult::kRefusedSilently);
  EXPECT_EQ(CheckBmpFile(dir / "missing.bmp"), BmpCheckResult::kRefusedSilently);
  EXPECT_EQ(CheckBmpFile(dir.path()), BmpCheckResult::kRefusedSilently);
}

}  // namespace
}  // namespace visage
