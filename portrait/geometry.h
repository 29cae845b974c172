/*
 * Integer point and rectangle; a rectangle's size is derived from its edges, not stored.
 */
#pragma once

namespace visage {

struct Point {
  int x = 0;
  int y = 0;
};

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

}  // namespace visage
