#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "folder/folder_search.h"

namespace visage {

// One photo's row of a contact sheet: its five outputs over a checkerboard,
// then its name, number and marks in ASCII.
struct SheetRow {
  std::string name;
  std::int32_t number = 0;
  std::string marks;                       // MarkCodes of its review row
  const KindCanvases* canvases = nullptr;  // nothing to show when null or empty
};

// The size of a sheet's row, in pixels; a sheet of N photos is N rows high.
int SheetWidth();
int SheetRowHeight();
// Where a row's text begins: the five outputs lie left of it.
int SheetTextLeft();

// Draws `row` as 8-bit RGB, rows top-down, into `strip`, which becomes
// SheetWidth() x SheetRowHeight() pixels. Kinds 32, 34, 35 and 36 are shown
// at their own size, kind 33 (512 x 1024) at a quarter, each pixel the mean
// of the composed pixels it covers.
void DrawSheetRow(const SheetRow& row, std::vector<std::uint8_t>& strip);

}  // namespace visage
