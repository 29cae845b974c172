#include "tools/masks/profile.h"

#include <cmath>
#include <utility>

namespace visage::tools {

Profile::Profile(std::vector<double> distances, std::vector<double> levels)
    : m_distances(std::move(distances)), m_levels(std::move(levels)) {
  const std::size_t n = m_levels.size();
  std::vector<double> secants(n - 1);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    secants[i] = (m_levels[i + 1] - m_levels[i]) / (m_distances[i + 1] - m_distances[i]);
  }
  m_slopes.assign(n, 0.0);  // flat into the plateau after the last sample
  m_slopes[0] = secants[0];
  for (std::size_t i = 1; i + 1 < n; ++i) {
    // Harmonic mean of the neighbouring secants keeps the curve monotone; flat
    // where either side is flat.
    const double a = secants[i - 1];
    const double b = secants[i];
    m_slopes[i] = a * b <= 0 ? 0.0 : 2 * a * b / (a + b);
  }
}

double Profile::At(double distance) const {
  if (distance <= m_distances.front()) return m_levels.front();
  if (distance >= m_distances.back()) return m_levels.back();
  std::size_t i = 0;
  while (distance > m_distances[i + 1]) ++i;
  const double h = m_distances[i + 1] - m_distances[i];
  const double t = (distance - m_distances[i]) / h;
  const double t2 = t * t;
  const double t3 = t2 * t;
  return (2 * t3 - 3 * t2 + 1) * m_levels[i] + (t3 - 2 * t2 + t) * h * m_slopes[i] +
         (-2 * t3 + 3 * t2) * m_levels[i + 1] + (t3 - t2) * h * m_slopes[i + 1];
}

}  // namespace visage::tools
