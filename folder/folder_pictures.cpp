/*
 * Finds the picture files directly inside a folder and sorts them by name. A known extension is
 * enough to take a file; only the others are opened, to compare their first twelve bytes with
 * known signatures. PictureNameBefore must stay a strict order over all names, because std::sort
 * relies on it.
 */
#include "folder/folder_pictures.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "imaging/file_io.h"

namespace visage {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool HasPictureName(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* known : {".bmp", ".png", ".jpg", ".jpeg", ".webp", ".heic", ".heif", ".avif"})
    if (extension == known) return true;
  return false;
}

// BMP, PNG, JPEG, WebP (RIFF....WEBP) and the ISO media files HEIC and AVIF
// live in (....ftyp).
bool HasPictureContent(const std::filesystem::path& path) {
  std::uint64_t length = 0;
  const FileDescriptor file = OpenRegularFileForReading(path, length);
  if (!file.valid()) return false;
  // Twelve bytes reach just to the end of the furthest signature, "WEBP" at offset 8.
  std::array<std::uint8_t, 12> head{};
  const std::ptrdiff_t got = ReadAt(file.get(), head.data(), head.size(), 0);
  if (got < 2) return false;
  // Checks the length read first, so a short file cannot match on the zeros left in `head`.
  const auto at = [&](std::size_t offset, const char* text) {
    const std::size_t size = std::strlen(text);
    return static_cast<std::size_t>(got) >= offset + size &&
           std::memcmp(head.data() + offset, text, size) == 0;
  };
  return at(0, "BM") || at(0, "\x89PNG") || at(0, "\xFF\xD8\xFF") ||
         (at(0, "RIFF") && at(8, "WEBP")) || at(4, "ftyp");
}

}  // namespace

bool PictureNameBefore(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      // Compare the runs as numbers: leading zeros dropped, then length, then digits.
      const std::size_t endA = std::find_if_not(a.begin() + i, a.end(), IsDigit) - a.begin();
      const std::size_t endB = std::find_if_not(b.begin() + j, b.end(), IsDigit) - b.begin();
      while (i + 1 < endA && a[i] == '0') ++i;
      while (j + 1 < endB && b[j] == '0') ++j;
      // Zeros are skipped up to the last digit, so "000" still compares as "0". "007" against "10"
      // becomes "7" against "10", and the shorter run is the smaller number. No conversion takes
      // place, so runs of any length work.
      const std::string_view runA(a.data() + i, endA - i), runB(b.data() + j, endB - j);
      if (runA.size() != runB.size()) return runA.size() < runB.size();
      if (runA != runB) return runA < runB;
      i = endA;
      j = endB;
      continue;
    }
    // Compared as unsigned bytes, so that non-ASCII bytes sort after ASCII on every platform.
    if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
    ++i;
    ++j;
  }
  // At least one name is used up here. What counts is the rest, not the full length: "a01" comes
  // before "a1b", with 0 characters left against 1.
  if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
  return a < b;  // equal but for leading zeros: still one order
}

Expected<std::vector<std::filesystem::path>> ListFolderPictures(
    const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> pictures;
  std::error_code listError;
  for (std::filesystem::directory_iterator it(folder, listError), end; !listError && it != end;
       it.increment(listError)) {
    const std::filesystem::path& path = it->path();
    const std::string name = path.filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code typeError;
    // A type that cannot be read gives false, and the entry goes on to the picture tests.
    if (it->is_directory(typeError)) continue;
    if (HasPictureName(path) || HasPictureContent(path)) pictures.push_back(path);
  }
  // The increment above reports through listError instead of throwing, so a listing that breaks
  // off midway fails as a whole rather than returning part of the folder.
  if (listError) return Failure{folder.string(), SystemReason(listError)};
  std::sort(pictures.begin(), pictures.end(), [](const auto& a, const auto& b) {
    return PictureNameBefore(a.filename().string(), b.filename().string());
  });
  return pictures;
}

}  // namespace visage
