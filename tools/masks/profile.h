#pragma once

#include <vector>

namespace visage::tools {

// A soft edge: gray level by distance from the edge, through sample points at
// rising distances, smooth and monotone between them (monotone cubic Hermite,
// Fritsch-Carlson), and level with the last sample beyond it.
class Profile {
 public:
  Profile(std::vector<double> distances, std::vector<double> levels);

  double At(double distance) const;

 private:
  std::vector<double> m_distances;
  std::vector<double> m_levels;
  std::vector<double> m_slopes;  // tangent at each sample
};

}  // namespace visage::tools
