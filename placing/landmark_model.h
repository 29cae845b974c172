#pragma once

#include <filesystem>

namespace visage::placing {

// Where the 68-point face landmark model is installed (Debian's libdlib-data
// unless the build says otherwise).
std::filesystem::path LandmarkModelPath();

}  // namespace visage::placing
