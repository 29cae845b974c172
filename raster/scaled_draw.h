#pragma once

#include "raster/draw_geometry.h"
#include "raster/surface.h"

namespace visage::raster {

class Bitmap;
class Image;

// Draws `image` over `target` with the placement given per axis.
void DrawScaled(const Image& image, Bitmap& target, const AxisPlacement& placeX,
                const AxisPlacement& placeY, InterpolationMode mode);

}  // namespace visage::raster
