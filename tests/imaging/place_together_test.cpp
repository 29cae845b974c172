// Five files or none, whatever stops the process: the commit record written
// before the renames, a dead writer's record finished by the next writer,
// and interrupts held off until the last rename.
#include <gtest/gtest.h>

#ifndef _WIN32  // fork and signals
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <array>
#include <string>

#include "imaging/commit_record.h"
#include "imaging/place_together.h"
#include "imaging/replace_file.h"
#include "imaging/temporary_files.h"
#include "tests/imaging/bmp_fixture.h"

namespace visage {
namespace {

using testing::Bytes;
using testing::ReadFile;
using testing::WriteFile;

constexpr int kFiles = 5;
const std::array<std::string, kFiles> kNames = {
    "00032_0007.bmp", "00033_0007.bmp", "00034_0007.bmp", "00035_0007.bmp", "00036_0007.bmp"};
// A process id no system gives out: its writer is dead.
const std::string kDeadPid = "2147483000";

Bytes Content(const std::string& save, int i) {
  const std::string text = save + " " + std::to_string(i);
  return {text.begin(), text.end()};
}

// `save`'s files written beside the five names, waiting to be placed.
void StageAll(const testing::TempDir& dir, const std::string& save,
              std::array<StagedFile, kFiles>& files) {
  for (int i = 0; i < kFiles; ++i) {
    const Bytes content = Content(save, i);
    const std::span<const std::uint8_t> parts[] = {content};
    Failure error;
    ASSERT_TRUE(files[i].Write(dir / kNames[i], parts, &error)) << error.reason;
  }
}

// Which save each of the five files comes from, as "old old new ..." .
std::string Origins(const testing::TempDir& dir) {
  std::string origins;
  for (int i = 0; i < kFiles; ++i) {
    const Bytes bytes = ReadFile(dir / kNames[i]);
    const std::string text(bytes.begin(), bytes.end());
    origins += (origins.empty() ? "" : " ") + text.substr(0, text.find(' '));
  }
  return origins;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

int CountEnding(const std::vector<std::string>& names, const std::string& suffix) {
  return static_cast<int>(std::count_if(names.begin(), names.end(), [&](const std::string& n) {
    return n.size() >= suffix.size() &&
           n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0;
  }));
}

class PlaceTogetherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < kFiles; ++i) WriteFile(m_dir / kNames[i], Content("old", i));
  }
  void TearDown() override { OnPlacedForTesting(nullptr); }

  testing::TempDir m_dir;
};

// The record is there through every rename and gone after the last.
TEST_F(PlaceTogetherTest, RecordStandsThroughTheRenames) {
  static testing::TempDir* s_dir;
  static std::vector<int> s_records;
  s_dir = &m_dir;
  s_records.clear();
  OnPlacedForTesting([](int) { s_records.push_back(CountEnding(s_dir->Entries(), ".commit")); });
  std::array<StagedFile, kFiles> files;
  StageAll(m_dir, "new", files);
  EXPECT_FALSE(PlaceTogether(files, m_dir.path()));
  EXPECT_EQ(s_records, std::vector<int>(kFiles, 1));
  EXPECT_EQ(Origins(m_dir), "new new new new new");
  EXPECT_EQ(m_dir.Entries(), Sorted({kNames.begin(), kNames.end()}));
}

// A dead writer's record, written by hand as the writer would have: the
// next writer's sweep renames what is still there, in place of removing it.
// Records that are not a whole record of their writer change nothing.
TEST_F(PlaceTogetherTest, DeadWritersRecordIsRolledForward) {
  std::string record = "visage-commit 1\n";
  for (int i = 0; i < kFiles; ++i) {
    const std::string temporary = ".visage-" + kDeadPid + "-" + std::to_string(i) + ".tmp";
    record += temporary + "\t" + kNames[i] + "\n";
    // The first two were renamed before the writer died.
    WriteFile(m_dir / (i < 2 ? kNames[i] : temporary), Content("new", i));
  }
  record += "end\n";
  WriteFile(m_dir / (".visage-" + kDeadPid + "-0.commit"), Bytes(record.begin(), record.end()));
  WriteFile(m_dir / (".visage-" + kDeadPid + "-9.tmp"), Content("stray", 0));
  ASSERT_EQ(Origins(m_dir), "new new old old old");
  RemoveStaleTemporaries(m_dir.path());
  EXPECT_EQ(Origins(m_dir), "new new new new new");
  EXPECT_EQ(m_dir.Entries(), Sorted({kNames.begin(), kNames.end()}));

  const std::string temporary = ".visage-" + kDeadPid + "-20.tmp";
  const std::string bad[] = {
      "visage-commit 1\nvictim.txt\t" + kNames[0] + "\nend\n",            // not a temporary
      "visage-commit 1\n.visage-1-20.tmp\t" + kNames[0] + "\nend\n",      // another's
      "visage-commit 1\n" + temporary + "\t../" + kNames[0] + "\nend\n",  // leaves the folder
      "visage-commit 1\n" + temporary + "\t" + kNames[0] + "\n",          // cut short
  };
  for (const std::string& text : bad) {
    SCOPED_TRACE(text);
    WriteFile(m_dir / "victim.txt", Content("victim", 0));
    WriteFile(m_dir / ".visage-1-20.tmp", Content("victim", 1));
    WriteFile(m_dir / (".visage-" + kDeadPid + "-1.commit"), Bytes(text.begin(), text.end()));
    RemoveStaleTemporaries(m_dir.path());
    EXPECT_EQ(Origins(m_dir), "new new new new new");
    EXPECT_TRUE(std::filesystem::exists(m_dir / "victim.txt"));
  }
}

#ifndef _WIN32
// A writer stopped for good between its renames (an injected pause after
// the second, then SIGKILL): while it lives, another writer's sweep leaves
// its record and temporaries; once it is dead, the next save into the folder
// finishes its renames. (Linux only: fork.)
TEST_F(PlaceTogetherTest, KilledBetweenRenamesIsFinishedByTheNextSave) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  static int s_ready;
  s_ready = ready[1];
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    OnPlacedForTesting([](int placed) {
      if (placed != 2) return;
      if (::write(s_ready, "x", 1) != 1) ::_exit(3);
      for (;;) ::pause();
    });
    std::array<StagedFile, kFiles> files;
    StageAll(m_dir, "new", files);
    PlaceTogether(files, m_dir.path());
    ::_exit(4);  // not reached
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  ::close(ready[1]);
  RemoveStaleTemporaries(m_dir.path());  // the writer still runs: nothing of its goes
  EXPECT_EQ(Origins(m_dir), "new new old old old");
  EXPECT_EQ(CountEnding(m_dir.Entries(), ".commit"), 1);
  EXPECT_EQ(CountEnding(m_dir.Entries(), ".tmp"), 3);
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(Origins(m_dir), "new new old old old");

  // The next save, of another number: its sweep finds the record first.
  RemoveStaleTemporaries(m_dir.path());
  StagedFile other;
  const Bytes content = Content("other", 0);
  const std::span<const std::uint8_t> parts[] = {content};
  ASSERT_TRUE(other.Write(m_dir / "00032_0008.bmp", parts, nullptr));
  EXPECT_FALSE(PlaceTogether({&other, 1}, m_dir.path()));
  EXPECT_EQ(Origins(m_dir), "new new new new new");
  std::vector<std::string> expected(kNames.begin(), kNames.end());
  expected.push_back("00032_0008.bmp");
  EXPECT_EQ(m_dir.Entries(), Sorted(expected));
}

// SIGINT or SIGTERM arriving between the renames: the renames finish, the
// record goes, then the signal ends the process.
TEST_F(PlaceTogetherTest, InterruptBetweenRenamesWaitsForTheLast) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    for (int i = 0; i < kFiles; ++i) WriteFile(m_dir / kNames[i], Content("old", i));
    static int s_signal;
    s_signal = signal;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      OnPlacedForTesting([](int placed) {
        if (placed == 2) ::raise(s_signal);
      });
      std::array<StagedFile, kFiles> files;
      StageAll(m_dir, "new", files);
      PlaceTogether(files, m_dir.path());
      ::_exit(4);  // not reached: the signal ends the process once the renames are done
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(Origins(m_dir), "new new new new new");
    EXPECT_EQ(m_dir.Entries(), Sorted({kNames.begin(), kNames.end()}));
  }
}
#endif

}  // namespace
}  // namespace visage
