#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <array>

#include "portrait/portrait_kinds.h"

namespace visage {

// Where the five kinds go in the preview's tile area, and at what size.
struct TileLayout {
  double scale = 1.0;     // of the pictures of kinds 32 to 34; 35 and 36 stay whole
  bool enlarged = false;  // 35 and 36 also shown twice as large
  std::array<QRect, kKindCount> tiles{};
  std::array<QSize, kKindCount> pictures{};  // each kind's picture as drawn (without the 2x view)
  QSize size;                                // of all tiles together
};

inline constexpr int kTileMargin = 6;
inline constexpr int kTileSpacing = 6;

// The picture of kind `kindIndex` in its file: the reduced frame on the
// canvas's top-left corner; the rest of the canvas is transparent.
QSize KindPictureSize(int kindIndex);

// The largest tiles that fit `area`, every tile at least as wide as `label`
// (the text above each picture, never cut): at full size with the 2x views
// when there is room, else without them and the larger kinds scaled down.
// Two arrangements are tried: 32 over 34, 35 over 36 and 33 beside; or 32
// over 34 over 35 beside 36, and 33 beside.
TileLayout FitTiles(QSize area, QSize label);

// Where the dialog and the preview go, as frame geometries on `area`.
struct SideBySide {
  QRect dialog;
  QRect preview;
};

// The preview as wide as it wants or the screen allows beside the dialog: to
// its right where that fits, else to its left; where neither side has that
// room, the dialog moves over so both fit side by side (a 1366- or
// 1920-pixel screen); on a screen narrower still, the preview takes the right
// half, over the dialog.
SideBySide PlaceSideBySide(const QRect& dialog, const QRect& area);

// Where the folder review list goes, as a frame geometry on `area`: the
// whole height, on the wider side beside `preview` (the preview's frame;
// empty when it is not on show: the left half, at least 800 pixels where the
// screen has them), so the list never covers it.
QRect ReviewListPlace(const QRect& preview, const QRect& area);

// The window manager's frame around `inner` when the whole window is `frame`.
QMargins FrameMarginsOf(const QRect& frame, const QRect& inner);

}  // namespace visage
