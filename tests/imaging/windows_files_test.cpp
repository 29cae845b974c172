// The file layer on Windows: names beyond the ANSI code page, replacing, files
// other programs hold open, and the temporaries of writers that died.
#include <windows.h>
#undef ReplaceFile  // windows.h names ReplaceFileW so

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <span>
#include <string>

#include "bmp_fixture.h"
#include "imaging/file_io.h"
#include "imaging/replace_file.h"
#include "imaging/temporary_files.h"
#include "imaging/utf8_path.h"

namespace visage::testing {
namespace {

// The helper program, built beside this test.
std::filesystem::path HoldOpenProgram() {
  std::wstring name(32768, L'\0');
  // The call returns the number of characters written, and the string is cut to that. 32768 leaves
  // room for the longest path Windows allows.
  name.resize(::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size())));
  return std::filesystem::path(name).parent_path() / "visage_hold_open.exe";
}

// Another process holding `file` open without sharing it, until destroyed.
class OtherProcess {
 public:
  // Starts the helper with its input and output on two pipes. If a step fails, m_started stays
  // false and Holds() reports it, as a constructor returns nothing.
  explicit OtherProcess(const std::filesystem::path& file) {
    // TRUE makes all four pipe ends inheritable, so this process's own two are taken out again
    // below. Otherwise the helper would inherit the writing end of its own input, and closing
    // m_input here would never end its wait.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE childIn = nullptr;
    HANDLE childOut = nullptr;
    if (!::CreatePipe(&childIn, &m_input, &inherit, 0) ||
        !::CreatePipe(&m_output, &childOut, &inherit, 0)) {
      return;
    }
    ::SetHandleInformation(m_input, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(m_output, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childIn;
    startup.hStdOutput = childOut;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    // The quotes keep paths with spaces in one piece. The command sits in a string of its own
    // because CreateProcessW may write to that buffer.
    std::wstring command = L"\"" + HoldOpenProgram().wstring() + L"\" \"" + file.wstring() + L"\"";
    // The TRUE lets the helper inherit its pipe ends. This process then closes its copies: if it
    // kept childOut, reading from a helper that ended without a word would block forever.
    m_started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                 nullptr, &startup, &m_process);
    ::CloseHandle(childIn);
    ::CloseHandle(childOut);
  }
  // The order matters: closing the input tells the helper to stop, and only then does waiting for
  // it make sense. After the wait the file is normally free again, which tests rely on when they
  // use it after the holder's scope.
  ~OtherProcess() {
    if (m_input != nullptr) ::CloseHandle(m_input);  // ends the helper's wait
    if (m_started) {
      ::WaitForSingleObject(m_process.hProcess, 10000);
      ::CloseHandle(m_process.hProcess);
      ::CloseHandle(m_process.hThread);
    }
    if (m_output != nullptr) ::CloseHandle(m_output);
  }

  // Whether it said it holds the file.
  bool Holds() {
    // Blocks until the helper writes or its end of the pipe closes. It expects five bytes, of
    // which the first four must be "held"; the fifth may be anything. The bytes are consumed, so
    // this can succeed only once per helper.
    std::array<char, 5> said{};
    DWORD got = 0;
    return m_started && ::ReadFile(m_output, said.data(), 5, &got, nullptr) && got == 5 &&
           std::string(said.data(), 4) == "held";
  }
  std::uint64_t Id() const { return m_process.dwProcessId; }
  // Waits for its end; its process id, which then names no running process.
  std::uint64_t WaitForExit() {
    ::WaitForSingleObject(m_process.hProcess, 10000);
    // The process handle stays open until the destructor runs, and Windows does not give the id to
    // a new process before then.
    return m_process.dwProcessId;
  }

 private:
  HANDLE m_input = nullptr;
  HANDLE m_output = nullptr;
  PROCESS_INFORMATION m_process{};
  bool m_started = false;
};

bool Replace(const std::filesystem::path& file, const Bytes& bytes, Failure* error) {
  const std::array<std::span<const std::uint8_t>, 1> parts{std::span(bytes)};
  return ReplaceFile(file, parts, error);
}

TEST(WindowsFiles, ChineseFolderNamesAreWrittenAndReadAsTheyAreSpelt) {
  TempDir dir;
  const std::filesystem::path folder = dir.path() / PathFromUtf8("头像 测试");
  std::filesystem::create_directory(folder);
  const Bytes bytes{1, 2, 3, 4, 5};
  Failure error;
  ASSERT_TRUE(Replace(folder / PathFromUtf8("肖像.bmp"), bytes, &error)) << error.reason;

  // The system sees the wide name itself, not the UTF-8 bytes read as ANSI.
  WIN32_FIND_DATAW found{};
  // Lists the parent folder instead of opening the name again: a conversion that was wrong in the
  // same way for writing and reading would otherwise go unnoticed.
  HANDLE search = ::FindFirstFileW((dir.path() / L"*").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  bool seen = false;
  do {
    // Escapes spell the expected name, so this comparison does not depend on PathFromUtf8 or on
    // the encoding of the source file.
    seen = seen || std::wstring(found.cFileName) == L"\u5934\u50cf \u6d4b\u8bd5";
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  EXPECT_TRUE(seen);

  std::uint64_t length = 0;
  const FileDescriptor file = OpenRegularFileForReading(folder / PathFromUtf8("肖像.bmp"), length);
  ASSERT_TRUE(file.valid());
  Bytes back(length);
  EXPECT_EQ(ReadAt(file.get(), back.data(), back.size(), 0), 5);
  EXPECT_EQ(back, bytes);
  EXPECT_EQ(Utf8FromPath(folder.filename()), "头像 测试");
}

TEST(WindowsFiles, ReplacingAnExistingPortraitLeavesOnlyTheNewBytes) {
  TempDir dir;
  // The old file is longer than the new one, so writing over it in place without cutting it would
  // leave 97 old bytes behind.
  WriteFile(dir / "00032_00001.bmp", Bytes(100, 7));
  Failure error;
  ASSERT_TRUE(Replace(dir / "00032_00001.bmp", Bytes{9, 8, 7}, &error)) << error.reason;
  EXPECT_EQ(ReadFile(dir / "00032_00001.bmp"), (Bytes{9, 8, 7}));
  // The folder holds nothing else, so no temporary file was left over either.
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"00032_00001.bmp"});
}

TEST(WindowsFiles, AFileAnotherProgramHoldsOpenIsRefusedClearlyAndKept) {
  TempDir dir;
  const std::filesystem::path portrait = dir / "00033_00001.bmp";
  WriteFile(portrait, Bytes(10, 1));
  Failure error;
  {
    OtherProcess holder(portrait);
    // Waits until the helper really has the file; without this the replacement could run first and
    // succeed.
    ASSERT_TRUE(holder.Holds());
    EXPECT_FALSE(Replace(portrait, Bytes{2, 2}, &error));
    EXPECT_EQ(error.file, portrait.string());
    EXPECT_EQ(error.reason, "文件正被其他程序使用");
    EXPECT_EQ(ReadRefusalReason(portrait), "文件正被其他程序使用");
  }
  // Read only after the holder is gone, since it shares the file with nobody, not even for
  // reading.
  EXPECT_EQ(ReadFile(portrait), Bytes(10, 1));
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"00033_00001.bmp"});
  // Once the other program lets go, the same save goes through.
  EXPECT_TRUE(Replace(portrait, Bytes{2, 2}, &error)) << error.reason;
}

// The read-only attribute is cleared at the end because Windows normally refuses to delete a file
// that has it, and the temporary folder has to be emptied.
TEST(WindowsFiles, ReadOnlyFilesAndFoldersAtTheNameAreRefused) {
  TempDir dir;
  WriteFile(dir / "locked.bmp", Bytes{1});
  ::SetFileAttributesW((dir / "locked.bmp").c_str(), FILE_ATTRIBUTE_READONLY);
  std::filesystem::create_directory(dir / "folder.bmp");
  Failure error;
  EXPECT_FALSE(Replace(dir / "locked.bmp", Bytes{2}, &error));
  EXPECT_EQ(error.reason, "没有权限");
  EXPECT_FALSE(Replace(dir / "folder.bmp", Bytes{2}, &error));
  EXPECT_EQ(error.reason, "这是一个文件夹");
  EXPECT_EQ(ReadRefusalReason(dir / "folder.bmp"), "这是一个文件夹");
  EXPECT_EQ(ReadRefusalReason(dir / "missing.bmp"), "文件或文件夹不存在");
  ::SetFileAttributesW((dir / "locked.bmp").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadFile(dir / "locked.bmp"), Bytes{1});
}

TEST(WindowsFiles, ADeadWritersTemporaryIsSweptARunningOnesIsKept) {
  TempDir dir;
  WriteFile(dir / "held.bmp", Bytes{1});
  OtherProcess running(dir / "held.bmp");
  ASSERT_TRUE(running.Holds());
  // This object must live until the sweep is over, as its open handle keeps the dead id from being
  // reused by a running process.
  OtherProcess dead(dir / "missing.bmp");  // cannot open it: ends at once
  const std::uint64_t deadId = dead.WaitForExit();
  // The sweep goes by the process id in the name: with id 4312 this is .visage-4312-0.tmp.
  const std::string dying = ".visage-" + std::to_string(deadId) + "-0.tmp";
  const std::string living = ".visage-" + std::to_string(running.Id()) + "-7.tmp";
  WriteFile(dir / dying, Bytes{1});
  WriteFile(dir / living, Bytes{1});
  // No process id can be read from this name, so there is no telling whether its writer is dead,
  // and it must stay.
  WriteFile(dir / ".visage-notapid-0.tmp", Bytes{1});

  RemoveStaleTemporaries(dir.path());
  std::vector<std::string> kept{".visage-notapid-0.tmp", living, "held.bmp"};
  // The living writer's id starts with a digit, which sorts before the n of notapid, so the list
  // as written is not in order.
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(dir.Entries(), kept);
}

}  // namespace
}  // namespace visage::testing
