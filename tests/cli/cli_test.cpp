/*
 * Runs the export and batch commands in-process and checks three things: the exit status, the text
 * sent to each stream, and the portrait files written. Sources are small bitmaps made in the
 * fixture's scratch folder, and manifests and recipes are written beside them. Run replaces m_out
 * and m_err on every call, so checks on the text have to come before the next call. Where the
 * pixels matter, files made one way are compared byte for byte with files made another way, such
 * as a batch against an export with the same placements.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../portrait/test_bmp.h"
#include "cli/cli.h"
#include "cli_fixture.h"
#include "imaging/source_bmp.h"
#include "portrait/export_pipeline.h"
#include "portrait/recipe.h"
#include "raster/image.h"

namespace visage::testing {
namespace {

namespace fs = std::filesystem;

class CliTest : public CliFixture {
 protected:
  // Writes a 30 x 20 picture into the scratch folder and returns its path as the text a command
  // line takes. The blue value reaches 29 * 8 = 232, so it fits a byte.
  std::string Source(const char* name, int bits = 24) {
    return WriteFile(m_dir / name, MakeBmp(30, 20, bits, [](int x, int) {
                       return Bgra{static_cast<std::uint8_t>(x * 8), 40, 200, 255};
                     }));
  }
  // A file that cannot be opened reads as an empty string, so two missing files would compare
  // equal.
  static std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // number is the text as it stands in the file name, padding included: "00007" looks for
  // 00032_00007.bmp up to 00036_00007.bmp. The names are spelled out here instead of coming from
  // PortraitFileName, so a change of format shows up.
  bool AllFive(const fs::path& folder, const char* number) {
    for (int kind = 32; kind <= 36; ++kind)
      if (!fs::exists(folder / ("000" + std::to_string(kind) + "_" + number + ".bmp")))
        return false;
    return true;
  }
};

TEST_F(CliTest, UsageErrorsExitWithTwo) {
  const std::string source = Source("a.bmp");
  // The source exists, so an export case can fail only by its arguments. No test makes m.txt: the
  // usage status shows that a bad option is found before the manifest is opened, since a path that
  // cannot be read ends with kExitFailed.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"export"},
      {"export", source, "--place", "37:0,0,1"},
      {"export", source, "--place", "32:0,0"},
      {"export", source, "--place", "32:0,0,-1"},
      {"export", source, "--place", "32:a,0,1"},
      {"export", source, "--number", "12ab"},
      {"export", source, "--out"},
      {"export", source, "--bogus"},
      {"export", source, "--number", "+-5"},
      {"export", source, "--number", "- 5"},
      {"export", source, "--number", "0x10"},
      {"export", source, "--place", "32:0,0,0x1"},
      {"export", source, "--place", "32:0,0, 1"},
      {"export", source, "--place", "32:0,0,1e1"},
      {"export", source, "--place", "32:0,0,+1"},
      {"export", source, "--place", "32:0,0,inf"},
      {"export", source, "--out", ""},
      {"export", ""},
      {"export", "--", ""},
      {"export", "--", source, source},
      {"batch"},
      {"batch", "m.txt", "--jobs", "0"},
      {"batch", "m.txt", "--out", ""},
      {"batch", ""},
  };
  for (const auto& args : cases) {
    // Adds the arguments to a failure message, which would otherwise show the same line for every
    // case.
    SCOPED_TRACE(::testing::PrintToString(args));
    EXPECT_EQ(Run(args), cli::kExitUsage);
    EXPECT_NE(m_err.find("usage:"), std::string::npos);
  }
}

// Both paths send each kind its own placement: the files equal those the
// export makes in-process from the same placements, kind by kind.
TEST_F(CliTest, EachKindGetsItsOwnPlacementOnBothPaths) {
  // Four quadrants, split at x 45 and y 30, differ in colour and in alpha. With q from 0 to 3
  // alpha runs 255, 195, 135, 75, so a shifted or swapped placement changes the output.
  const std::string source = WriteFile(m_dir / "q.bmp", MakeBmp(90, 60, 32, [](int x, int y) {
                                         const int q = (y >= 30) * 2 + (x >= 45);
                                         return Bgra{static_cast<std::uint8_t>(60 * q), 20,
                                                     static_cast<std::uint8_t>(250 - 50 * q),
                                                     static_cast<std::uint8_t>(255 - 60 * q)};
                                       }));
  // No two kinds share a placement, so mixing up kinds cannot go unnoticed. The scales are exact
  // in binary and in the six decimals of std::to_string, so the text form loses nothing: 1.25f
  // becomes "1.250000".
  const Placements placements = {
      Placement{40, 130, 1.5f}, {100, 20, 2.5f}, {150, 30, 1.25f}, {20, 90, 1.75f}, {30, 60, 2.0f}};
  std::vector<std::string> args = {"export", source,  "--number",
                                   "3",      "--out", (m_dir / "export").string()};
  // A manifest line is the source, the number, then five placements from kind 32 to 36, separated
  // by tabs. Unlike --place, these carry no kind, so their order matters.
  std::string line = source + "\t3";
  // Counts down, so kind 36 is named first and kind 32 last.
  for (int i = kKindCount - 1; i >= 0; --i) {  // options in any order
    const Placement& p = placements[i];
    const std::string text =
        std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.scale);
    args.insert(args.end(), {"--place", std::to_string(32 + i) + ":" + text});
  }
  for (const Placement& p : placements) {
    line += "\t" + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.scale);
  }
  ASSERT_EQ(Run(args), cli::kExitOk) << m_err;
  std::ofstream(m_dir / "list.tsv") << line << "\n";
  ASSERT_EQ(Run({"batch", (m_dir / "list.tsv").string(), "--out", (m_dir / "batch").string()}),
            cli::kExitOk)
      << m_err;

  ByteBuffer color, alpha;
  std::int32_t colorSize = 0, alphaSize = 0;
  ASSERT_EQ(LoadSourceBmp(source, color, colorSize, alpha, alphaSize), BmpLoadResult::kLoaded);
  const auto colorImage = raster::Image::FromBmp32(color.data(), color.size());
  const auto alphaImage = raster::Image::FromBmp32(alpha.data(), alpha.size());
  // The direct export gets a folder made here, while the two commands above were given folders
  // that did not exist yet.
  fs::create_directory(m_dir / "direct");
  // ExportPortrait returns a failure if there is one, so false means that it succeeded.
  ASSERT_FALSE(ExportPortrait({colorImage, alphaImage, false}, StandardKinds(),
                              FindMasks(BuiltInMaskResources(), nullptr), placements, 3,
                              m_dir / "direct"));
  for (int kind = 32; kind <= 36; ++kind) {
    const std::string name = PortraitFileName(kind, 3);
    const std::string direct = ReadAll(m_dir / "direct" / name);
    // Without this check, files missing from all three folders would pass as equal.
    ASSERT_FALSE(direct.empty());
    // EXPECT_TRUE keeps a mismatch from printing the bytes of both files; the name is enough.
    EXPECT_TRUE(ReadAll(m_dir / "export" / name) == direct) << name;
    EXPECT_TRUE(ReadAll(m_dir / "batch" / name) == direct) << name;
  }
}

TEST_F(CliTest, StrictNumbersAndScalesAreAccepted) {
  const std::string source = Source("a.bmp");
  const fs::path out = m_dir / "o";
  // A leading plus is allowed on the number and the offsets, and a scale may start with its point.
  // The usage cases refuse a plus on the scale.
  EXPECT_EQ(
      Run({"export", source, "--number", "+7", "--place", "36:-3,+2,.5", "--out", out.string()}),
      cli::kExitOk)
      << m_err;
  EXPECT_TRUE(AllFive(out, "00007"));
  // The lowest 32-bit value is a valid number. It is longer than the five-digit padding and goes
  // into the file name as it is.
  EXPECT_EQ(Run({"export", source, "--number", "-2147483648", "--out", out.string()}), cli::kExitOk)
      << m_err;
  EXPECT_TRUE(AllFive(out, "-2147483648"));
}

// After "--" a name that starts with '-' is the source.
TEST_F(CliTest, DoubleDashEndsTheOptions) {
  Source("-odd.bmp");
  const fs::path previous = fs::current_path();
  // The name has to begin with '-', which a full path would not, so the command runs from inside
  // the scratch folder. "made" is then created there too.
  fs::current_path(m_dir);
  const int status = Run({"export", "--out", "made", "--", "-odd.bmp"});
  // The working folder belongs to the whole process, so it is put back before the checks and
  // before TearDown removes the scratch folder.
  fs::current_path(previous);
  EXPECT_EQ(status, cli::kExitOk) << m_err;
  // With no --number given, the portrait gets number 1.
  EXPECT_TRUE(AllFive(m_dir / "made", "00001"));
}

TEST_F(CliTest, RefusalsGiveTheSystemsReasonOnce) {
  fs::create_directory(m_dir / "folder.bmp");
  std::ofstream(m_dir / "plain") << "x";
  const std::string source = Source("a.bmp");
  struct Case {
    std::vector<std::string> args;
    std::string file;
    std::string reason;
  };
  // file is the path the message must name, which need not be the one passed in: for plain/sub it
  // is plain, the part that is in the way.
  const Case cases[] = {
      {{"export", (m_dir / "missing.bmp").string()}, "missing.bmp", "文件或文件夹不存在"},
      {{"export", (m_dir / "folder.bmp").string()}, "folder.bmp", "这是一个文件夹"},
      {{"export", source, "--out", (m_dir / "plain" / "sub").string()},
       "plain",
       "路径中有一项不是文件夹"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(Run(c.args), cli::kExitFailed);
    const std::string file = (m_dir / c.file).string();
    // Compares the whole of the error text, so a reason given twice or an added line fails.
    EXPECT_EQ(m_err, "visage-cli export: " + file + ": " + c.reason + "\n");
  }
}

// A stream that refuses every byte, as standard output does on a full disk.
class RefusingBuffer : public std::streambuf {
 protected:
  // The buffer has no put area, so each character written comes here; returning eof makes the
  // stream set its bad state.
  int_type overflow(int_type) override { return traits_type::eof(); }
};

TEST_F(CliTest, AFailedWriteToStandardOutputExitsWithOne) {
  RefusingBuffer refusing;
  std::ostream out(&refusing);
  std::ostringstream err;
  EXPECT_EQ(cli::Run({"--help"}, out, err), cli::kExitFailed);
  EXPECT_NE(err.str().find("cannot write to standard output"), std::string::npos);
  const fs::path made = m_dir / "made";
  err.str("");
  // Nothing here clears out, so it is still in the failed state left by the help text. The status
  // is a failure, yet the five files are made.
  EXPECT_EQ(cli::Run({"export", Source("a.bmp"), "--out", made.string()}, out, err),
            cli::kExitFailed);
  EXPECT_TRUE(AllFive(made, "00001"));
}

TEST_F(CliTest, HelpOnEachCommand) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"export", "--help"}, {"batch", "--help"}}) {
    EXPECT_EQ(Run(args), cli::kExitOk);
    EXPECT_NE(m_out.find("usage: visage-cli"), std::string::npos);
  }
}

TEST_F(CliTest, VersionPrintsNameProjectVersionAndLicence) {
  EXPECT_EQ(Run({"--version"}), cli::kExitOk);
  EXPECT_EQ(m_out,
            std::string("visage-cli ") + VISAGE_VERSION + "\n" + VISAGE_LICENSE_NOTICE + "\n");
  // The expected text above is built from the same macros as the build, so this literal is what
  // pins the licence itself.
  EXPECT_NE(m_out.find("License: MIT"), std::string::npos);
  EXPECT_EQ(m_err, "");
}

TEST_F(CliTest, ExportWritesFiveFiles) {
  const fs::path out = m_dir / "made";
  // Only kind 33 is placed by hand; the other four take the default and must still be written.
  EXPECT_EQ(Run({"export", Source("a.bmp"), "--number", "42", "--place", "33:-5,7,2.5", "--out",
                 out.string()}),
            cli::kExitOk)
      << m_err;
  EXPECT_TRUE(AllFive(out, "00042"));
  EXPECT_EQ(fs::file_size(out / "00033_00042.bmp"), 2097206u);
}

TEST_F(CliTest, RefusedSourcePrintsTheWindowsTextOnOneLine) {
  auto bytes = MakeBmp(4, 4, 24, [](int, int) { return Bgra{1, 2, 3, 255}; });
  // Offset 28 is the low byte of the bit count in a BMP header, so the file now claims 16 bits per
  // pixel.
  bytes[28] = 16;
  const std::string path = WriteFile(m_dir / "sixteen.bmp", bytes);
  EXPECT_EQ(Run({"export", path, "--out", (m_dir / "o").string()}), cli::kExitFailed);
  EXPECT_NE(m_err.find("仅支持24位色和32位色的bmp图片！\n"), std::string::npos) << m_err;
  // A space right after the line break would mean that the message runs on into a second line.
  EXPECT_EQ(m_err.find("！\n "), std::string::npos);
  EXPECT_EQ(Run({"export", (m_dir / "missing.bmp").string(), "--out", (m_dir / "o").string()}),
            cli::kExitFailed);
  EXPECT_NE(m_err.find("missing.bmp"), std::string::npos);
}

TEST_F(CliTest, BatchGoesOnPastABadLineAndNamesIt) {
  Source("one.bmp");
  Source("three.bmp", 32);
  // Starts with a tab and ends with a line break, so it completes a line that so far holds a
  // source and a number.
  const std::string five = "\t0,0,1\t0,0,1\t0,0,1\t0,0,1\t0,0,1\n";
  std::ofstream(m_dir / "list.tsv")
      << "# portraits\n"
      << "one.bmp\t1" << five << "\n"
      << "missing.bmp\t2" << five << "three.bmp\t3\t0,0,1\t-10,4,0.5\t0,0,1\t0,0,1\t0,0,1\n"
      << "three.bmp\t4\t0,0\n";
  const fs::path out = m_dir / "batch";
  EXPECT_EQ(Run({"batch", (m_dir / "list.tsv").string(), "--out", out.string(), "--jobs", "2"}),
            cli::kExitFailed);
  EXPECT_TRUE(AllFive(out, "00001"));
  EXPECT_TRUE(AllFive(out, "00003"));
  EXPECT_FALSE(fs::exists(out / "00032_00002.bmp"));
  EXPECT_NE(m_err.find("list.tsv line 4: "), std::string::npos) << m_err;
  EXPECT_NE(m_err.find("list.tsv line 6: "), std::string::npos) << m_err;
  EXPECT_NE(m_err.find("list.tsv line 2: ok"), std::string::npos) << m_err;
  // The total of 4 counts portrait lines only: 2, 4, 5 and 6.
  EXPECT_NE(m_out.find("2 of 4 portraits written, 2 failed"), std::string::npos) << m_out;
  // The list says just missing.bmp; the message shows it resolved against the folder of the list,
  // not the working folder.
  EXPECT_NE(m_err.find("line 4: " + (m_dir / "missing.bmp").string() + ": 文件或文件夹不存在\n"),
            std::string::npos)
      << m_err;
}

// The five files of a number come from one line: a later line with the same
// number is refused, naming both lines, and the earlier line's files stay.
TEST_F(CliTest, BatchRefusesARepeatedNumber) {
  Source("one.bmp");
  const std::string first = "one.bmp\t5\t0,0,1\t0,0,1\t0,0,1\t0,0,1\t0,0,1\n";
  const std::string second = "one.bmp\t5\t9,9,2\t9,9,2\t9,9,2\t9,9,2\t9,9,2\n";
  std::ofstream(m_dir / "list.tsv") << "\xEF\xBB\xBF" << first << "# note\n" << second;
  const fs::path out = m_dir / "batch";
  EXPECT_EQ(Run({"batch", (m_dir / "list.tsv").string(), "--out", out.string()}), cli::kExitFailed);
  EXPECT_NE(m_err.find("line 1: ok"), std::string::npos) << m_err;
  EXPECT_NE(m_err.find("line 3: number 5 is already made by line 1"), std::string::npos) << m_err;

  // Makes number 5 from the first line alone as a reference. The second line asks for other
  // placements, so files overwritten by it would differ.
  std::ofstream(m_dir / "only.tsv") << first;
  const fs::path alone = m_dir / "alone";
  ASSERT_EQ(Run({"batch", (m_dir / "only.tsv").string(), "--out", alone.string()}), cli::kExitOk);
  for (int kind = 32; kind <= 36; ++kind) {
    const std::string name = "000" + std::to_string(kind) + "_00005.bmp";
    EXPECT_EQ(ReadAll(out / name), ReadAll(alone / name)) << name;
  }
}

TEST_F(CliTest, BatchCapsJobsAndRefusesAManifestThatIsNoFile) {
  Source("one.bmp");
  std::ofstream(m_dir / "list.tsv") << "one.bmp\t1\t0,0,1\t0,0,1\t0,0,1\t0,0,1\t0,0,1\n";
  // A huge job count is accepted, not refused as 0 is, even with a single line to do.
  EXPECT_EQ(Run({"batch", (m_dir / "list.tsv").string(), "--out", (m_dir / "o").string(), "--jobs",
                 "100000"}),
            cli::kExitOk)
      << m_err;
  EXPECT_NE(m_out.find("1 of 1 portraits written"), std::string::npos);
  EXPECT_EQ(Run({"batch", "--help"}), cli::kExitOk);
  EXPECT_NE(m_out.find("capped"), std::string::npos);

  // A folder is taken as one of recipes.
  fs::create_directory(m_dir / "folder");
  EXPECT_EQ(Run({"batch", (m_dir / "folder").string()}), cli::kExitFailed);
  EXPECT_NE(m_err.find("no recipe files (*.json) in " + (m_dir / "folder").string()),
            std::string::npos)
      << m_err;
}

// Returns a vector because gtest cuts long containers short when it prints a mismatch, where a
// string would be printed with all its bytes.
std::vector<char> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Recipes as the window writes them: one file, or a folder of them.
TEST_F(CliTest, BatchRemakesPortraitsFromRecipes) {
  Source("one.bmp");
  Source("two.bmp", 32);
  fs::create_directories(m_dir / "BMPOUT" / "recipes");
  // Writes a recipe under the name its number gives. The 30 and 20 must match what Source makes,
  // because batch compares the recorded size with the picture.
  auto recipe = [&](const char* source, int number) {
    Recipe r;
    r.source = m_dir / source;
    r.sourceWidth = 30;
    r.sourceHeight = 20;
    r.number = number;
    r.placements = {{{-3, 2, 1.5f}, {0, 0, 1.0f}, {4, 4, 0.75f}, {1, 1, 2.0f}, {0, 0, 3.0f}}};
    EXPECT_FALSE(WriteRecipe(r, m_dir / "BMPOUT" / "recipes" / RecipeFileName(number)));
  };
  recipe("one.bmp", 1);
  recipe("two.bmp", 2);
  const fs::path folder = m_dir / "BMPOUT" / "recipes";
  const fs::path out = m_dir / "again";
  EXPECT_EQ(Run({"batch", folder.string(), "--out", out.string()}), cli::kExitOk) << m_err;
  EXPECT_TRUE(AllFive(out, "00001"));
  EXPECT_TRUE(AllFive(out, "00002"));
  // The same recipes twice: the second time each number is refused, naming the first.
  EXPECT_EQ(Run({"batch", folder.string(), folder.string(), "--out", out.string()}),
            cli::kExitFailed);
  // The folder is expanded twice, so numbers 1 and 2 come round again. The message names the
  // recipe that made the number first.
  EXPECT_NE(m_err.find("number 2 is already made by recipe " + (folder / "00002.json").string()),
            std::string::npos)
      << m_err;
  // The same placements through export give the same bytes.
  EXPECT_EQ(Run({"export", (m_dir / "one.bmp").string(), "--number", "1", "--out",
                 (m_dir / "direct").string(), "--place", "32:-3,2,1.5", "--place", "34:4,4,0.75",
                 "--place", "35:1,1,2", "--place", "36:0,0,3"}),
            cli::kExitOk);
  for (const char* name : {"00032_00001.bmp", "00034_00001.bmp", "00036_00001.bmp"})
    EXPECT_EQ(ReadBytes(out / name), ReadBytes(m_dir / "direct" / name)) << name;

  Source("two.bmp");  // same size: still good
  // One pixel wider than the recipe recorded, so its placements no longer belong to this picture.
  // The refusal has to name the recipe and the recorded size.
  WriteFile(m_dir / "one.bmp", MakeBmp(31, 20, 24, [](int, int) { return Bgra{1, 2, 3, 255}; }));
  const fs::path single = folder / "00001.json";
  EXPECT_EQ(Run({"batch", single.string(), "--out", out.string()}), cli::kExitFailed);
  EXPECT_NE(m_err.find("00001.json"), std::string::npos) << m_err;
  EXPECT_NE(m_err.find("30 × 20"), std::string::npos) << m_err;
  // With the picture gone, the message has to name the source and not just the recipe.
  fs::remove(m_dir / "one.bmp");
  EXPECT_EQ(Run({"batch", single.string(), "--out", out.string()}), cli::kExitFailed);
  EXPECT_NE(m_err.find("one.bmp"), std::string::npos) << m_err;
  // This folder was not created: a path that does not exist is a failed run, not a usage error.
  EXPECT_EQ(Run({"batch", (m_dir / "empty").string()}), cli::kExitFailed);
}

}  // namespace
}  // namespace visage::testing
