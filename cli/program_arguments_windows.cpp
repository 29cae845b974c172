/*
 * Reads the wide command line and converts each argument to UTF-8; if Windows cannot split it, the
 * arguments from `argv` are used instead.
 */
#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include "cli/program_arguments.h"

namespace visage::cli {
namespace {

std::string Utf8FromWide(const wchar_t* text) {
  const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 1) return {};
  // The count includes the terminator: `é` gives 3 for a 2-byte string. The second call writes
  // that null over the string's own.
  std::string result(static_cast<std::size_t>(bytes - 1), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), bytes, nullptr, nullptr);
  return result;
}

}  // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  ::SetConsoleOutputCP(CP_UTF8);
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv + 1, argv + argc);
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(Utf8FromWide(wide[i]));
  ::LocalFree(wide);
  return args;
}

}  // namespace visage::cli
