/*
 * Runs the command line through Run and judges it by exit code, by the text in m_out and m_err,
 * and by the bitmaps written under m_dir. The output of one command becomes the input of the next:
 * a line printed by `place` is split at its tabs, and its placements go on to `batch` as a list or
 * to `export` as --place arguments. Portraits placed automatically must then match, byte for byte,
 * those placed by hand from the printed text. In a printed line, field 0 is the source, field 1
 * the number and fields 2 to 6 the placements of kinds 32 to 36, hence the index kind - 30.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../placing/face_pictures.h"
#include "../portrait/test_bmp.h"
#include "cli/cli.h"
#include "cli/portrait_job.h"
#include "cli_fixture.h"

namespace visage::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kFace = fs::path(VISAGE_PLACING_FIXTURES) / "astronaut_face.bmp";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Two tabs in a row give an empty field, but a tab at the very end adds none, because getline
// finds nothing left to read.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  return fields;
}

// A file that cannot be opened reads as an empty string, so a caller comparing two results has to
// rule out empty ones itself.
std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The face fixture twice, the right one faded: two faces.
std::vector<std::uint8_t> TwoFaces() {
  const Picture two = TwoFaces(LoadPicture(kFace));
  // The pixel bytes are passed on in stored order as blue, green, red. The alpha of 255 only fills
  // the struct, as the bitmap has 24 bits a pixel.
  return MakeBmp(two.width, two.height, 24, [&two](int x, int y) {
    const std::uint8_t* p = two.At(x, y);
    return Bgra{p[0], p[1], p[2], 255};
  });
}

class PlaceTest : public CliFixture {
 protected:
  // The base class goes first because it sets up m_dir, which the copies below are written to.
  void SetUp() override {
    CliFixture::SetUp();
    fs::copy_file(kFace, m_dir / "face.bmp");
    // A picture with no face in it.
    WriteFile(
        m_dir / "wall.bmp", MakeBmp(120, 90, 24, [](int x, int y) {
          // With x at most 119 and y at most 89 the values peak at 238 and 89, so neither cast
          // wraps.
          return Bgra{static_cast<std::uint8_t>(x * 2), static_cast<std::uint8_t>(y), 90, 255};
        }));
  }
  // `number` comes already padded to five digits: kind 32 and "00001" give 00032_00001.bmp. The
  // check for an empty left side keeps two absent files from counting as equal.
  bool SameFiles(const fs::path& a, const fs::path& b, const char* number, int kind) {
    const std::string name = "000" + std::to_string(kind) + "_" + number + ".bmp";
    const std::string left = Bytes(a / name);
    return !left.empty() && left == Bytes(b / name);
  }
};

TEST(PlacementText, ScaleReadsBackToTheSameFloat) {
  // The value next above 1 differs from it only in the last bit, so a format with too few digits
  // would read back as 1. The comparison below is exact for that reason.
  for (const float scale : {1.0f, 1.03f, 0.1f, 2.8264809f, std::nextafter(1.0f, 2.0f), 1e-7f}) {
    const Placement placement{-17, 4, scale};
    const std::string text = cli::FormatPlacement(placement);
    Placement back;
    ASSERT_TRUE(cli::ParsePlacement(text, back)) << text;
    EXPECT_EQ(back.scale, scale) << text;
    EXPECT_EQ(back.x, -17);
    EXPECT_EQ(back.y, 4);
  }
  EXPECT_EQ(cli::FormatPlacement({0, -64, 3.0f}), "0,-64,3");
  EXPECT_EQ(cli::FormatPlacement({1, 2, 1.03f}), "1,2,1.03");
  // A very small scale is written out in plain decimals, without an exponent.
  EXPECT_EQ(cli::FormatPlacement({1, 2, 1e-7f}), "1,2,0.0000001");
  Placement unchanged;
  // The first entry is a scale written with a decimal comma, which makes a fourth part. The others
  // have an empty scale, a value that is not finite, or a stray character after or before the
  // number.
  for (const char* bad : {"1,2,1,03", "1,2,", "1,2,nan", "1,2,inf", "1,2,1.0x", "1,2, 1"})
    EXPECT_FALSE(cli::ParsePlacement(bad, unchanged)) << bad;
}

TEST_F(PlaceTest, PrintsManifestLinesAndNamesFacelessSources) {
  // Numbers are handed out from 7 in argument order: 7 and 9 go to the face, 8 to the wall. One
  // source without a face makes the whole run fail, though the other two still get their lines.
  EXPECT_EQ(Run({"place", (m_dir / "face.bmp").string(), (m_dir / "wall.bmp").string(),
                 (m_dir / "face.bmp").string(), "--number", "7"}),
            cli::kExitFailed);
  const std::vector<std::string> lines = Lines(m_out);
  // This has to be an ASSERT, since both lines are indexed below.
  ASSERT_EQ(lines.size(), 2u) << m_out;
  const std::vector<std::string> first = Fields(lines[0]);
  ASSERT_EQ(first.size(), 7u);
  EXPECT_EQ(first[0], (m_dir / "face.bmp").string());
  EXPECT_EQ(first[1], "7");
  EXPECT_EQ(Fields(lines[1])[1], "9") << "the faceless source keeps its number unused";
  for (int i = 2; i < 7; ++i) {
    Placement placement;
    EXPECT_TRUE(cli::ParsePlacement(first[i], placement)) << first[i];
  }
  EXPECT_NE(m_err.find("wall.bmp: 未找到人脸"), std::string::npos) << m_err;
}

TEST_F(PlaceTest, PlaceThenBatchMakesThePortraits) {
  ASSERT_EQ(Run({"place", (m_dir / "face.bmp").string()}), cli::kExitOk) << m_err;
  std::ofstream(m_dir / "list.tsv") << m_out << "face.bmp\t2\n"
                                    << "wall.bmp\t3\n";
  const fs::path out = m_dir / "out";
  EXPECT_EQ(Run({"batch", (m_dir / "list.tsv").string(), "--out", out.string()}), cli::kExitFailed);
  EXPECT_NE(m_err.find("line 3: " + (m_dir / "wall.bmp").string() + ": 未找到人脸"),
            std::string::npos)
      << m_err;
  EXPECT_NE(m_out.find("2 of 3 portraits written, 1 failed"), std::string::npos) << m_out;
  // The line with only a source and a number is placed as `place` printed it.
  for (int kind = 32; kind <= 36; ++kind) {
    const std::string name = "000" + std::to_string(kind) + "_00002.bmp";
    // Number 1 took its placements from the printed line and number 2 had none given, so equal
    // bytes show that `batch` finds the same placements by itself.
    EXPECT_EQ(Bytes(out / name), Bytes(out / ("000" + std::to_string(kind) + "_00001.bmp")))
        << kind;
  }
  EXPECT_FALSE(fs::exists(out / "00032_00003.bmp"));
}

TEST_F(PlaceTest, ExportAutoPlacesOnlyTheKindsWithoutPlace) {
  ASSERT_EQ(Run({"place", (m_dir / "face.bmp").string()}), cli::kExitOk) << m_err;
  const std::vector<std::string> proposed = Fields(Lines(m_out).at(0));
  const fs::path automatic = m_dir / "auto", manual = m_dir / "manual";
  // Kind 33 gets a placement that was not proposed. If --auto overrode it, or left another kind
  // unplaced, the comparison with the manual export would fail.
  ASSERT_EQ(Run({"export", (m_dir / "face.bmp").string(), "--auto", "--place", "33:-5,7,2.5",
                 "--out", automatic.string()}),
            cli::kExitOk)
      << m_err;
  std::vector<std::string> args = {"export", (m_dir / "face.bmp").string(), "--out",
                                   manual.string()};
  for (int kind = 32; kind <= 36; ++kind) {
    args.push_back("--place");
    // Kind 32 takes field 2 and kind 36 field 6; only kind 33 repeats the placement given by hand
    // above.
    args.push_back(std::to_string(kind) + ":" + (kind == 33 ? "-5,7,2.5" : proposed[kind - 30]));
  }
  ASSERT_EQ(Run(args), cli::kExitOk) << m_err;
  for (int kind = 32; kind <= 36; ++kind)
    EXPECT_TRUE(SameFiles(automatic, manual, "00001", kind)) << kind;

  EXPECT_EQ(
      Run({"export", (m_dir / "wall.bmp").string(), "--auto", "--out", (m_dir / "none").string()}),
      cli::kExitFailed);
  EXPECT_NE(m_err.find("wall.bmp: 未找到人脸"), std::string::npos) << m_err;
  EXPECT_FALSE(fs::exists(m_dir / "none" / "00032_00001.bmp"));
}

// The face fixture upside down: every command that places faces refuses it
// by its cause, makes nothing and fails.
TEST_F(PlaceTest, UpsideDownFaceRefusedByItsCause) {
  const Picture face = LoadPicture(kFace);
  WriteFile(m_dir / "turned.bmp", MakeBmp(face.width, face.height, 24, [&face](int x, int y) {
              // Both coordinates are mirrored, which is a half turn: the pixel at 0,0 comes from
              // the bottom right corner. Mirroring y alone would give a reflected face instead.
              const std::uint8_t* p = face.At(face.width - 1 - x, face.height - 1 - y);
              return Bgra{p[0], p[1], p[2], 255};
            }));
  const std::string turned = (m_dir / "turned.bmp").string();
  const std::string cause = "turned.bmp: 人脸是倒着的，请先把图片转正";
  EXPECT_EQ(Run({"place", turned}), cli::kExitFailed);
  EXPECT_NE(m_err.find(cause), std::string::npos) << m_err;
  EXPECT_EQ(Run({"export", turned, "--auto", "--out", (m_dir / "none").string()}),
            cli::kExitFailed);
  EXPECT_NE(m_err.find(cause), std::string::npos) << m_err;
  // The output folder itself must be absent, not merely empty.
  EXPECT_FALSE(fs::exists(m_dir / "none"));
  EXPECT_EQ(Run({"review", turned, "--out", (m_dir / "none").string()}), cli::kExitFailed);
  // `review` reports the cause as a field of its list on standard output, not as a message in
  // m_err.
  EXPECT_NE(m_out.find("\tTURNED"), std::string::npos) << m_out;
}

// --face N takes the Nth face by confidence, in `place` and `export --auto`
// alike; a face that is not there is refused saying how many there are.
TEST_F(PlaceTest, FaceNumberChoosesAmongSeveralFaces) {
  const std::string two = (m_dir / "two.bmp").string();
  WriteFile(two, TwoFaces());
  // Without --face the first face is taken, here the unfaded one on the left.
  ASSERT_EQ(Run({"place", two}), cli::kExitOk) << m_err;
  const std::vector<std::string> first = Fields(Lines(m_out).at(0));
  ASSERT_EQ(Run({"place", two, "--face", "2"}), cli::kExitOk) << m_err;
  const std::vector<std::string> second = Fields(Lines(m_out).at(0));
  Placement left, right;
  ASSERT_TRUE(cli::ParsePlacement(first[2], left));
  ASSERT_TRUE(cli::ParsePlacement(second[2], right));
  // The offset is where the picture's corner lies in the frame, so a face further right needs the
  // picture moved further left, to a smaller x.
  EXPECT_LT(right.x, left.x) << "the second face lies further right in the picture";

  const fs::path automatic = m_dir / "auto", manual = m_dir / "manual";
  ASSERT_EQ(Run({"export", two, "--auto", "--face", "2", "--out", automatic.string()}),
            cli::kExitOk)
      << m_err;
  std::vector<std::string> args = {"export", two, "--out", manual.string()};
  for (int kind = 32; kind <= 36; ++kind) {
    args.push_back("--place");
    args.push_back(std::to_string(kind) + ":" + second[kind - 30]);
  }
  ASSERT_EQ(Run(args), cli::kExitOk) << m_err;
  for (int kind = 32; kind <= 36; ++kind)
    EXPECT_TRUE(SameFiles(automatic, manual, "00001", kind)) << kind;

  // A 3 is well formed and fails only once the faces are counted, so it ends in kExitFailed. The
  // values further down can never name a face and end in kExitUsage.
  EXPECT_EQ(Run({"place", two, "--face", "3"}), cli::kExitFailed);
  EXPECT_NE(m_err.find("two.bmp: 只找到 2 张人脸，没有第 3 张"), std::string::npos) << m_err;
  EXPECT_EQ(Run({"export", two, "--auto", "--face", "3", "--out", (m_dir / "none").string()}),
            cli::kExitFailed);
  EXPECT_NE(m_err.find("只找到 2 张人脸"), std::string::npos) << m_err;
  EXPECT_FALSE(fs::exists(m_dir / "none"));
  for (const char* bad : {"0", "-1", "x", ""})
    EXPECT_EQ(Run({"place", two, "--face", bad}), cli::kExitUsage) << bad;
  EXPECT_EQ(Run({"export", two, "--face", "2"}), cli::kExitUsage) << "--face without --auto";
}

}  // namespace
}  // namespace visage::testing
