// The HEIC/AVIF recordings the build without encoders reads its sources from.
#include "tests/photos/heif_recording.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/imaging/bmp_fixture.h"

namespace visage::testing {
namespace {

// A recording is found by every field that changes the file and by every
// pixel: a layout or picture differing in any of them needs its own file.
TEST(HeifRecording, EachLayoutAndPictureHasItsOwnName) {
  const Bytes pixels(4 * 8 * 4, 7);
  const HeifLayout base{.width = 8, .height = 4};
  const std::string name = HeifRecordingName(base, pixels);
  EXPECT_EQ(name.substr(0, 9), "heic-8x4-");
  EXPECT_EQ(name.size(), 9u + 16u + 5u);
  EXPECT_EQ(name.substr(name.size() - 5), ".heic");
  EXPECT_EQ(HeifRecordingName(base, pixels), name);

  Bytes otherPixel = pixels;
  otherPixel.back() = 8;
  const std::vector<std::pair<const char*, std::string>> others = {
      {"a pixel", HeifRecordingName(base, otherPixel)},
      {"avif", HeifRecordingName({.width = 8, .height = 4, .avif = true}, pixels)},
      {"alpha", HeifRecordingName({.width = 8, .height = 4, .alpha = true}, pixels)},
      {"orientation", HeifRecordingName({.width = 8, .height = 4, .orientation = 6}, pixels)},
      {"quality", HeifRecordingName({.width = 8, .height = 4, .quality = 100}, pixels)},
      {"fast", HeifRecordingName({.width = 8, .height = 4, .fast = true}, pixels)},
      {"size", HeifRecordingName({.width = 4, .height = 8}, pixels)},
  };
  for (const auto& [what, other] : others) EXPECT_NE(other, name) << what;
  EXPECT_EQ(others[1].second.substr(0, 9), "avif-8x4-");
}

TEST(HeifRecording, ReplaysTheRecordedFileAndNamesAMissingOne) {
  TempDir dir;
  const std::filesystem::path folder = dir / "recordings" / "heif";  // made when recorded
  const Bytes pixels(4 * 2 * 2, 9), file = {1, 2, 3, 0, 255};
  const HeifLayout layout{.width = 2, .height = 2, .avif = true};
  RecordHeif(folder, layout, pixels, file);
  EXPECT_EQ(ReadFile(folder / HeifRecordingName(layout, pixels)), file);
  EXPECT_EQ(ReplayHeif(folder, layout, pixels), file);
  RecordHeif({}, layout, pixels, Bytes{4});  // no folder: nothing recorded
  EXPECT_EQ(ReplayHeif(folder, layout, pixels), file);

  const HeifLayout other{.width = 2, .height = 2, .avif = true, .quality = 50};
  for (const std::filesystem::path& where : {folder, std::filesystem::path()}) {
    try {
      ReplayHeif(where, other, pixels);
      ADD_FAILURE() << "replayed a file never recorded";
    } catch (const std::runtime_error& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(HeifRecordingName(other, pixels)), std::string::npos) << message;
      const std::string named = where.empty() ? "VISAGE_HEIF_RECORDINGS" : folder.string();
      EXPECT_NE(message.find(named), std::string::npos) << message;
    }
  }
}

}  // namespace
}  // namespace visage::testing
