// Another process for the file-layer tests: opens the file named by its
// argument sharing nothing with anyone, says "held", and keeps it open until
// its standard input ends. Exits with 1 at once when the file cannot be opened.
#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include <cstdio>

int main() {
  int count = 0;
  wchar_t** args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (args == nullptr || count != 2) return 2;
  HANDLE file = ::CreateFileW(args[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  std::fputs("held\n", stdout);
  std::fflush(stdout);
  char byte = 0;
  while (std::fread(&byte, 1, 1, stdin) == 1) {
  }
  ::CloseHandle(file);
  return 0;
}
