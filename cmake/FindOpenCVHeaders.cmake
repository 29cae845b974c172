# Finds OpenCV's headers for its universal SIMD intrinsics
# (opencv2/core/hal/intrin.hpp), which are header-only: nothing of OpenCV is
# linked, so no program pays for loading its libraries. Debian's split
# packages ship no CMake config, so fall back to the headers under opencv4.
find_package(OpenCV CONFIG QUIET COMPONENTS core)
if(OpenCV_FOUND)
  set(OpenCVHeaders_INCLUDE_DIR ${OpenCV_INCLUDE_DIRS})
else()
  find_path(OpenCVHeaders_INCLUDE_DIR opencv2/core/hal/intrin.hpp PATH_SUFFIXES opencv4)
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(OpenCVHeaders REQUIRED_VARS OpenCVHeaders_INCLUDE_DIR)

if(OpenCVHeaders_FOUND AND NOT TARGET OpenCV::headers)
  add_library(OpenCV::headers INTERFACE IMPORTED)
  set_target_properties(OpenCV::headers PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${OpenCVHeaders_INCLUDE_DIR}")
endif()
