#pragma once

#include "dialog/dialog_port.h"

namespace visage {

// The offset that keeps the source pixel under `pivot` (frame pixels) in
// place when the zoom goes from `from` to `to`, rounded to whole pixels.
Point OffsetKeepingPivot(Point offset, Point pivot, float from, float to);

}  // namespace visage
