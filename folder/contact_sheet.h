#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "folder/folder_search.h"

namespace visage {

// One photo's row of a contact sheet: its five outputs over a checkerboard,
// then its name, number, marks and note, in the list's words.
struct SheetRow {
  std::string name;
  std::int32_t number = 0;
  std::string marks;                       // MarkText of its review row
  std::string note;                        // NoteText of its review row
  const KindCanvases* canvases = nullptr;  // nothing to show when null or empty
};

// The size of a sheet's row, in pixels; a sheet of N photos is N rows high.
int SheetWidth();
int SheetRowHeight();
// Where a row's text begins: the five outputs lie left of it; its first
// line (the name) starts at SheetTextTop().
int SheetTextLeft();
int SheetTextTop();

// Pages of a sheet are at most this high, so common viewers open them.
inline constexpr int kSheetPageHeight = 8000;
// How many rows a page holds.
std::size_t SheetRowsPerPage();
// The files of a sheet of `rows` rows asked for as `sheet`: `sheet` itself
// when one page holds them, else NAME-1.png, NAME-2.png … beside it.
std::vector<std::filesystem::path> SheetPagePaths(const std::filesystem::path& sheet,
                                                  std::size_t rows);

// Draws `row` as 8-bit RGB, rows top-down, into `strip`, which becomes
// SheetWidth() x SheetRowHeight() pixels. Kinds 32, 34, 35 and 36 are shown
// at their own size, kind 33 (512 x 1024) at a quarter, each pixel the mean
// of the composed pixels it covers.
void DrawSheetRow(const SheetRow& row, std::vector<std::uint8_t>& strip);

}  // namespace visage
