#include "raster/surface.h"

#include <algorithm>
#include <new>

#include <opencv2/core.hpp>

#include "raster/bitmap.h"
#include "raster/draw_geometry.h"
#include "raster/image.h"
#include "raster/scaled_draw.h"

namespace visage::raster {
namespace {

cv::Scalar ScalarOf(std::uint32_t argb) {
  return cv::Scalar(argb & 0xFF, (argb >> 8) & 0xFF, (argb >> 16) & 0xFF, argb >> 24);
}

// Runs one OpenCV step; false when it ran out of memory or refused its input.
template <typename Step>
bool Guarded(Step step) {
  try {
    step();
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const cv::Exception&) {
    return false;
  }
}

}  // namespace

bool Surface::FillRect(std::uint32_t argb, int x, int y, int width, int height) {
  const long long left = std::max<long long>(x, 0);
  const long long top = std::max<long long>(y, 0);
  const long long right = std::min<long long>(static_cast<long long>(x) + width, m_target.width());
  const long long bottom =
      std::min<long long>(static_cast<long long>(y) + height, m_target.height());
  if (left >= right || top >= bottom) return true;
  return Guarded([&] {
    cv::Mat pixels(m_target.height(), m_target.width(), CV_8UC4, m_target.pixels());
    pixels(cv::Rect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                    static_cast<int>(bottom - top)))
        .setTo(ScalarOf(argb));
  });
}

bool Surface::Clear(std::uint32_t argb) {
  if (m_target.empty()) return true;
  return Guarded([&] {
    cv::Mat pixels(m_target.height(), m_target.width(), CV_8UC4, m_target.pixels());
    pixels.setTo(ScalarOf(argb));
  });
}

bool Surface::DrawImage(const Image& image, int x, int y, int width, int height) {
  return DrawPlaced(image, x, y, width, height);
}

bool Surface::DrawImage(const Image& image, float x, float y, float width, float height) {
  return DrawPlaced(image, x, y, width, height);
}

bool Surface::DrawImageUnscaled(const Image& image, int x, int y) {
  return DrawPlaced(image, x, y, image.width(), image.height());
}

bool Surface::DrawPlaced(const Image& image, double x, double y, double width, double height) {
  AxisPlacement placeX;
  AxisPlacement placeY;
  if (image.empty() || m_target.empty() || !PlaceAxis(x, width, placeX) ||
      !PlaceAxis(y, height, placeY)) {
    return true;  // nothing to draw
  }
  return Guarded([&] { DrawScaled(image, m_target, placeX, placeY, m_interpolation); });
}

}  // namespace visage::raster
