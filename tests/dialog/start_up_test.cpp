#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "editing_fixture.h"

namespace visage::testing {
namespace {

namespace fs = std::filesystem;

std::string Text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A process id no system gives out: its writer is dead.
const std::string kDead = "2147483000";

// The window's start finishes a save its last run was killed in between two
// renames: all five files of the number are the new ones, nothing is left
// behind, before the user sees the number's files.
TEST(StartUpTest, ASaveKilledBetweenItsRenamesIsFinished) {
  const fs::path dir = fs::temp_directory_path() / ("visage-start-up-" + kDead);
  fs::remove_all(dir);
  fs::create_directories(dir / "BMPOUT");
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  std::string record = "visage-commit 1\n";
  for (int kind = 32; kind <= 36; ++kind) {
    const std::string name = "000" + std::to_string(kind) + "_00007.bmp";
    const std::string temporary = ".visage-" + kDead + "-" + std::to_string(kind) + ".tmp";
    record += temporary + "\t" + name + "\n";
    std::ofstream(dir / "BMPOUT" / (kind < 34 ? name : temporary)) << "new";
    if (kind >= 34) std::ofstream(dir / "BMPOUT" / name) << "old";
  }
  // Bytes as the writer writes them: no line ends turned into the system's.
  std::ofstream(dir / "BMPOUT" / (".visage-" + kDead + "-0.commit"), std::ios::binary)
      << record << "end\n";
  FakeDialogPort port;
  InitializeEditing(port);
  fs::current_path(before);
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(dir / "BMPOUT")) {
    ++entries;
    EXPECT_EQ(Text(entry.path()), "new") << entry.path();
  }
  EXPECT_EQ(entries, 5);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace visage::testing
