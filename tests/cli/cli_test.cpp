#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../editing/test_bmp.h"
#include "cli/cli.h"

namespace visage::testing {
namespace {

namespace fs = std::filesystem;

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() /
            ("visage-cli-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  int Run(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int status = cli::Run(args, out, err);
    m_out = out.str();
    m_err = err.str();
    return status;
  }
  std::string Source(const char* name, int bits = 24) {
    return WriteFile(m_dir / name, MakeBmp(30, 20, bits, [](int x, int) {
                       return Bgra{static_cast<std::uint8_t>(x * 8), 40, 200, 255};
                     }));
  }
  bool AllFive(const fs::path& folder, const char* number) {
    for (int kind = 32; kind <= 36; ++kind)
      if (!fs::exists(folder / ("000" + std::to_string(kind) + "_" + number + ".bmp")))
        return false;
    return true;
  }

  fs::path m_dir;
  std::string m_out, m_err;
};

TEST_F(CliTest, UsageErrorsExitWithTwo) {
  const std::string source = Source("a.bmp");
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
      {"batch"},
      {"batch", "m.txt", "--jobs", "0"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    EXPECT_EQ(Run(args), cli::kExitUsage);
    EXPECT_NE(m_err.find("usage:"), std::string::npos);
  }
}

TEST_F(CliTest, HelpOnEachCommand) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"export", "--help"}, {"batch", "--help"}}) {
    EXPECT_EQ(Run(args), cli::kExitOk);
    EXPECT_NE(m_out.find("usage: visage-cli"), std::string::npos);
  }
}

TEST_F(CliTest, ExportWritesFiveFiles) {
  const fs::path out = m_dir / "made";
  EXPECT_EQ(Run({"export", Source("a.bmp"), "--number", "42", "--place", "33:-5,7,2.5", "--out",
                 out.string()}),
            cli::kExitOk)
      << m_err;
  EXPECT_TRUE(AllFive(out, "00042"));
  EXPECT_EQ(fs::file_size(out / "00033_00042.bmp"), 2097206u);
}

TEST_F(CliTest, RefusedSourcePrintsTheWindowsTextOnOneLine) {
  auto bytes = MakeBmp(4, 4, 24, [](int, int) { return Bgra{1, 2, 3, 255}; });
  bytes[28] = 16;
  const std::string path = WriteFile(m_dir / "sixteen.bmp", bytes);
  EXPECT_EQ(Run({"export", path, "--out", (m_dir / "o").string()}), cli::kExitFailed);
  EXPECT_NE(m_err.find("仅支持24位色和32位色的bmp图片！\n"), std::string::npos) << m_err;
  EXPECT_EQ(m_err.find("！\n "), std::string::npos);
  EXPECT_EQ(Run({"export", (m_dir / "missing.bmp").string(), "--out", (m_dir / "o").string()}),
            cli::kExitFailed);
  EXPECT_NE(m_err.find("missing.bmp"), std::string::npos);
}

TEST_F(CliTest, BatchGoesOnPastABadLineAndNamesIt) {
  Source("one.bmp");
  Source("three.bmp", 32);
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
  EXPECT_NE(m_err.find("line 4: "), std::string::npos) << m_err;
  EXPECT_NE(m_err.find("line 6: "), std::string::npos) << m_err;
  EXPECT_NE(m_err.find("line 2: ok"), std::string::npos) << m_err;
  EXPECT_NE(m_out.find("2 of 4 portraits written, 2 failed"), std::string::npos) << m_out;
}

}  // namespace
}  // namespace visage::testing
