/*
 * Hands out one static bitmap as the crop view's frame, so each call overwrites the previous
 * frame.
 */
#include "dialog/crop_frame.h"

#include "raster/surface.h"

namespace visage {

raster::Bitmap& WhiteCropFrame(int width, int height) {
  static raster::Bitmap frame;
  if (frame.width() != width || frame.height() != height) frame.Reset(width, height);
  raster::Surface(frame).Clear(kOpaqueWhite);
  return frame;
}

}  // namespace visage
