#pragma once

#include "portrait/geometry.h"

namespace visage {

// Inside the frame means strictly inside: a point on its left column or top
// row (or on right/bottom) is outside.
bool InsideFrame(const Rect& frame, Point point);

// The drawn size of `pixels` source pixels at `scale`: the product in single
// precision, truncated toward zero. The crop view and the export share it.
int DrawnSize(int pixels, float scale);

// One wheel step away from the user (zoom in), computed in double and stored
// in single precision; no upper bound.
float ZoomIn(float scale, int sensitivity);
// One wheel step toward the user; the scale stays unless the result is
// strictly greater than 0.1.
float ZoomOut(float scale, int sensitivity);

// The live position of a drag: committed offset, moved by the pointer's
// displacement from the anchor.
Point DragPosition(Point committed, Point anchor, Point pointer);

}  // namespace visage
