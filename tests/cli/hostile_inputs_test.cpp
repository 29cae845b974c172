// What the command line does with inputs that once aborted it or read one
// file while naming another: links, loops, NUL bytes, pipes, a current folder
// that is gone, unreadable manifests among good ones.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../portrait/test_bmp.h"
#include "cli/cli.h"
#include "cli_fixture.h"
#include "imaging/replace_file.h"
#include "portrait/recipe.h"

namespace visage::testing {
namespace {

namespace fs = std::filesystem;

const std::string kFive = "\t0,0,1\t0,0,1\t0,0,1\t0,0,1\t0,0,1";

class HostileInputTest : public CliFixture {
 protected:
  // A picture `width` wide, so which file was read shows in what is printed.
  std::string Picture(const fs::path& path, int width) {
    fs::create_directories(path.parent_path());
    return WriteFile(path, MakeBmp(width, 20, 24, [](int, int) { return Bgra{9, 9, 9, 255}; }));
  }
  static std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::string Manifest(const char* name, const std::string& text) {
    std::ofstream(m_dir / name, std::ios::binary) << text;
    return (m_dir / name).string();
  }
};

#ifndef _WIN32  // links, pipes, devices and a removed current folder, as Linux has them
// "link/../face.bmp", with link pointing into another folder, is the face.bmp
// the system opens: beside the link's target. Manifests and recipes read the
// same text the same way, and the file read is the file named.
TEST_F(HostileInputTest, ALinkFollowedByDotDotIsReadAsTheSystemReadsIt) {
  Picture(m_dir / "real" / "face.bmp", 30);        // what the system opens
  Picture(m_dir / "real" / "inner" / "x.bmp", 1);  // keeps inner a folder
  Picture(m_dir / "work" / "face.bmp", 40);        // what a lexical reading names
  fs::create_directory_symlink(m_dir / "real" / "inner", m_dir / "work" / "link");

  // A manifest in work/ naming link/../face.bmp: 40 wide would be the wrong one.
  std::ofstream(m_dir / "work" / "list.tsv") << "link/../face.bmp\t7" << kFive << "\n";
  ASSERT_EQ(Run({"batch", (m_dir / "work" / "list.tsv").string(), "--out",
                 (m_dir / "viaManifest").string()}),
            cli::kExitOk)
      << m_err;

  // The same text in a recipe beside it.
  Recipe recipe;
  recipe.source = m_dir / "real" / "face.bmp";
  recipe.sourceWidth = 30;
  recipe.sourceHeight = 20;
  recipe.number = 7;
  ASSERT_FALSE(WriteRecipe(recipe, m_dir / "work" / "r.json"));
  std::string text = ReadAll(m_dir / "work" / "r.json");
  const std::string written = "\"source\": \"../real/face.bmp\"";
  ASSERT_NE(text.find(written), std::string::npos) << text;
  text.replace(text.find(written), written.size(), "\"source\": \"link/../face.bmp\"");
  std::ofstream(m_dir / "work" / "r.json", std::ios::binary) << text;
  ASSERT_EQ(
      Run({"batch", (m_dir / "work" / "r.json").string(), "--out", (m_dir / "viaRecipe").string()}),
      cli::kExitOk)
      << m_err << " (a 40-wide source would be refused as resized)";
  for (int kind = 32; kind <= 36; ++kind) {
    const std::string name = "000" + std::to_string(kind) + "_00007.bmp";
    EXPECT_EQ(ReadAll(m_dir / "viaManifest" / name), ReadAll(m_dir / "viaRecipe" / name));
  }

  // place reads, and prints, the file the system opens: a face there, none
  // in the file a lexical reading names.
  fs::copy_file(VISAGE_PLACING_FIXTURES "/astronaut_face.bmp", m_dir / "real" / "person.bmp");
  Picture(m_dir / "work" / "person.bmp", 30);
  const fs::path previous = fs::current_path();
  fs::current_path(m_dir / "work");
  Run({"place", "link/../person.bmp", "--number", "7"});
  fs::current_path(previous);
  EXPECT_EQ(m_out.rfind((m_dir / "real" / "person.bmp").string() + "\t7", 0), 0u) << m_out << m_err;
}

// Exceptions of the file system end a command with a message, never an abort.
TEST_F(HostileInputTest, NoInputAbortsTheCommandLine) {
  Picture(m_dir / "one.bmp", 30);
  // A folder of recipes holding a link in a loop, beside a good recipe.
  fs::create_directory(m_dir / "recipes");
  fs::create_symlink("loop.json", m_dir / "recipes" / "loop.json");
  Recipe recipe;
  recipe.source = m_dir / "one.bmp";
  recipe.sourceWidth = 30;
  recipe.sourceHeight = 20;
  recipe.number = 3;
  ASSERT_FALSE(WriteRecipe(recipe, m_dir / "recipes" / "00003.json"));
  EXPECT_EQ(Run({"batch", (m_dir / "recipes").string(), "--out", (m_dir / "out").string()}),
            cli::kExitOk)
      << m_err;
  EXPECT_TRUE(fs::exists(m_dir / "out" / "00032_00003.bmp"));

  // place from a current folder that was removed.
  const fs::path previous = fs::current_path();
  fs::create_directory(m_dir / "gone");
  fs::current_path(m_dir / "gone");
  fs::remove(m_dir / "gone");
  const int status = Run({"place", "face.bmp"});
  fs::current_path(previous);
  EXPECT_EQ(status, cli::kExitFailed);
  EXPECT_NE(m_err.find("face.bmp: "), std::string::npos) << m_err;
}

// One unreadable input is one failed job: the good lines of the other
// manifests are made all the same, and each failure names its input.
TEST_F(HostileInputTest, UnreadableInputsAreFailedJobsAndTheRestGoOn) {
  Picture(m_dir / "one.bmp", 30);
  const std::string good = Manifest("good.tsv", "one.bmp\t1" + kFive + "\n");
  const std::string nul = Manifest("nul.tsv", std::string("one.bmp\0x.bmp\t2", 15) + kFive + "\n");
  ASSERT_EQ(::mkfifo((m_dir / "pipe.tsv").c_str(), 0600), 0);
  const std::string missing = (m_dir / "missing.tsv").string();
  EXPECT_EQ(Run({"batch", missing, (m_dir / "pipe.tsv").string(), "/dev/zero", nul, good, "--out",
                 (m_dir / "out").string()}),
            cli::kExitFailed);
  EXPECT_NE(m_out.find("1 of 5 portraits written, 4 failed"), std::string::npos) << m_out;
  EXPECT_TRUE(fs::exists(m_dir / "out" / "00036_00001.bmp"));
  EXPECT_FALSE(fs::exists(m_dir / "out" / "00032_00002.bmp")) << "the NUL cut the name short";
  EXPECT_NE(m_err.find(missing + ": 文件或文件夹不存在"), std::string::npos) << m_err;
  EXPECT_NE(m_err.find("pipe.tsv: 不是普通文件"), std::string::npos) << m_err;
  EXPECT_NE(m_err.find("/dev/zero: 不是普通文件"), std::string::npos) << m_err;
  EXPECT_NE(m_err.find("nul.tsv line 1: 源图片路径中含有 NUL 字符"), std::string::npos) << m_err;
}

// An output folder that is a link to nothing, or a link in a loop, is named
// with the system's reason; "File exists" would be false.
TEST_F(HostileInputTest, AnOutputFolderBehindABadLinkIsNamedWithItsReason) {
  Picture(m_dir / "one.bmp", 30);
  fs::create_symlink(m_dir / "nowhere", m_dir / "dangling");
  fs::create_symlink(m_dir / "looping", m_dir / "looping");
  const struct {
    const char* link;
    const char* reason;
  } cases[] = {{"dangling", "文件或文件夹不存在"}, {"looping", "符号链接层数过多"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    EXPECT_EQ(Run({"export", (m_dir / "one.bmp").string(), "--out", (m_dir / c.link).string()}),
              cli::kExitFailed);
    EXPECT_NE(m_err.find((m_dir / c.link).string() + ": " + c.reason), std::string::npos) << m_err;
  }
}

#endif

// How many files are being written at the moment, and the most there were.
std::atomic<int> g_writing{0};
std::atomic<int> g_mostWriting{0};

void CountWhileWriting() {
  const int now = ++g_writing;
  int most = g_mostWriting.load();
  while (now > most && !g_mostWriting.compare_exchange_weak(most, now)) {
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  --g_writing;
}

// More jobs than cores are capped to the cores: with twelve lines asking for
// twelve jobs, no more portraits are written at once than the cores allow
// (each writes its five files at once).
TEST_F(HostileInputTest, JobsAreCappedToTheCores) {
  Picture(m_dir / "one.bmp", 8);
  std::string lines;
  for (int number = 1; number <= 12; ++number)
    lines += "one.bmp\t" + std::to_string(number) + kFive + "\n";
  const std::string manifest = Manifest("many.tsv", lines);
  g_mostWriting = 0;
  OnTemporaryWrittenForTesting(CountWhileWriting);
  const int status = Run({"batch", manifest, "--out", (m_dir / "out").string(), "--jobs", "12"});
  OnTemporaryWrittenForTesting(nullptr);
  ASSERT_EQ(status, cli::kExitOk) << m_err;
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  EXPECT_GT(g_mostWriting.load(), 1) << "files are written at once";
  EXPECT_LE(g_mostWriting.load(), 5 * std::min(cores, 12));
}

}  // namespace
}  // namespace visage::testing
