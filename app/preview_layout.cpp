/*
 * Computes, without touching a window, where the preview's tiles go and how the dialog, preview
 * and review list share the screen. FitTiles tries the arrangements at falling scales, with Lay
 * measuring the result of each try and Fits comparing it with the area. The window functions work
 * on whole frames, and FrameMarginsOf gives the difference between such a frame and its inner
 * rectangle.
 */
#include "app/preview_layout.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace visage {
namespace {

// A column of rows, each row kinds side by side.
using Column = std::vector<std::vector<int>>;
using Arrangement = std::vector<Column>;

// The numbers are kind indices, 0 for kind 32. Both arrangements hold each index once, so Lay
// fills every entry of the layout.
const Arrangement kArrangements[] = {
    {{{0}, {2}}, {{3}, {4}}, {{1}}},
    {{{0}, {2}, {3, 4}}, {{1}}},
};

bool Small(int kindIndex) { return kindIndex >= 3; }

// Small kinds ignore the scale; the others are rounded down but keep at least one pixel a side.
QSize PictureAt(int kindIndex, double scale) {
  const QSize whole = KindPictureSize(kindIndex);
  if (Small(kindIndex)) return whole;
  return {std::max(1, static_cast<int>(whole.width() * scale)),
          std::max(1, static_cast<int>(whole.height() * scale))};
}

QSize TileAt(int kindIndex, double scale, bool enlarged, QSize label) {
  QSize picture = PictureAt(kindIndex, scale);
  // The picture, a gap and the double view stand side by side: 50 by 60 becomes 50 + 6 + 100 = 156
  // wide and 120 high.
  if (enlarged && Small(kindIndex))
    picture = {picture.width() * 3 + kTileMargin, picture.height() * 2};
  return {std::max(picture.width(), label.width()) + 2 * kTileMargin,
          label.height() + picture.height() + 2 * kTileMargin};
}

// Places tiles from the origin, columns left to right and rows downwards. The running positions
// include a spacing after the last item, which is taken off again for the sizes: rows 100 and 80
// high leave y at 192, so the column is 186 high.
TileLayout Lay(const Arrangement& arrangement, double scale, bool enlarged, QSize label) {
  TileLayout layout;
  layout.scale = scale;
  layout.enlarged = enlarged;
  int x = 0, height = 0;
  for (const Column& column : arrangement) {
    int y = 0, width = 0;
    for (const std::vector<int>& row : column) {
      int rowX = x, rowHeight = 0;
      for (int kind : row) {
        const QSize tile = TileAt(kind, scale, enlarged, label);
        layout.tiles[kind] = QRect(QPoint(rowX, y), tile);
        layout.pictures[kind] = PictureAt(kind, scale);
        rowX += tile.width() + kTileSpacing;
        rowHeight = std::max(rowHeight, tile.height());
      }
      width = std::max(width, rowX - kTileSpacing - x);
      y += rowHeight + kTileSpacing;
    }
    height = std::max(height, y - kTileSpacing);
    x += width + kTileSpacing;
  }
  layout.size = QSize(x - kTileSpacing, height);
  return layout;
}

bool Fits(const TileLayout& layout, QSize area) {
  return layout.size.width() <= area.width() && layout.size.height() <= area.height();
}

}  // namespace

QSize KindPictureSize(int kindIndex) {
  const PortraitKind& kind = StandardKinds()[kindIndex];
  return {kind.viewWidth / kind.divisor, kind.viewHeight / kind.divisor};
}

TileLayout FitTiles(QSize area, QSize label) {
  constexpr double kSmallest = 0.2;
  constexpr double kStep = 0.01;
  std::optional<TileLayout> best;
  for (const Arrangement& arrangement : kArrangements) {
    // Full size with the double views wins at once, even over a scaled layout already found for
    // the arrangement before.
    const TileLayout whole = Lay(arrangement, 1.0, true, label);
    if (Fits(whole, area)) return whole;
    // Steps of a hundredth from full size down: the first that fits is the largest.
    for (int step = 0; 1.0 - step * kStep >= kSmallest; ++step) {
      const TileLayout scaled = Lay(arrangement, 1.0 - step * kStep, false, label);
      if (!Fits(scaled, area)) continue;
      // On equal scales the earlier arrangement stays.
      if (!best || scaled.scale > best->scale) best = scaled;
      break;
    }
  }
  // If no step fitted, the smallest scale is used even where it is larger than the area.
  return best ? *best : Lay(kArrangements[0], kSmallest, false, label);
}

SideBySide PlaceSideBySide(const QRect& dialog, const QRect& area) {
  constexpr int kWanted = 1250;
  constexpr int kLeast = 300;
  // QRect::right() is the last column inside, so these differences are the free columns on either
  // side.
  const int right = area.right() - dialog.right();
  const int left = dialog.left() - area.left();
  // The screen's whole height: the tall kind 33 is what needs it.
  const int height = area.height();
  const int top = area.top();
  // As wide as wanted where the screen allows, beside the dialog as it stands
  // if it can, else with the dialog moved over.
  const int width = std::min(kWanted, area.width() - dialog.width());
  if (right >= width) return {dialog, {dialog.right() + 1, top, width, height}};
  if (left >= width) return {dialog, {dialog.left() - width, top, width, height}};
  if (width >= kLeast) {
    // Centres the pair on the screen. On a 1920-pixel area a 700-pixel dialog leaves a width of
    // 1220, so x is 0 and the preview starts at 700; at 2560 the width is 1250 and x is 305.
    const int x = area.left() + (area.width() - dialog.width() - width) / 2;
    const QRect moved = dialog.translated(x - dialog.left(), 0);
    return {moved, {moved.right() + 1, top, width, height}};
  }
  const int half = std::min(kWanted, area.width()) / 2;
  return {dialog, {area.right() + 1 - half, top, half, height}};
}

QRect ReviewListPlace(const QRect& preview, const QRect& area) {
  if (preview.isEmpty()) {
    // Half of 1366 is 683, so the list gets 800; half of 2560 gives 1280.
    const int width = std::min(area.width(), std::max(800, area.width() / 2));
    return {area.left(), area.top(), width, area.height()};
  }
  constexpr int kLeast = 400;  // narrower, the list would be no use
  const int left = std::max(0, preview.left() - area.left());
  const int right = std::max(0, area.right() - preview.right());
  // With too little room on both sides the list is placed as if no preview were on show, and may
  // overlap it. The empty rectangle ends the recursion after one step.
  if (std::max(left, right) < kLeast) return ReviewListPlace({}, area);
  if (left >= right) return {area.left(), area.top(), std::max(left, 1), area.height()};
  return {preview.right() + 1, area.top(), right, area.height()};
}

QMargins FrameMarginsOf(const QRect& frame, const QRect& inner) {
  // Right and bottom are subtracted the other way round, so a frame outside the inner rectangle
  // gives four positive margins.
  return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
          frame.bottom() - inner.bottom()};
}

}  // namespace visage
