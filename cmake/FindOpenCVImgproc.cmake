# Finds OpenCV core + imgproc. Debian's split packages ship no CMake config, so
# fall back to the headers and libraries under opencv4.
find_package(OpenCV CONFIG QUIET COMPONENTS core imgproc)
if(OpenCV_FOUND)
  if(NOT TARGET OpenCV::imgproc)
    add_library(OpenCV::imgproc INTERFACE IMPORTED)
    target_include_directories(OpenCV::imgproc INTERFACE ${OpenCV_INCLUDE_DIRS})
    target_link_libraries(OpenCV::imgproc INTERFACE opencv_core opencv_imgproc)
  endif()
  set(OpenCVImgproc_FOUND TRUE)
  return()
endif()

find_path(OpenCVImgproc_INCLUDE_DIR opencv2/imgproc.hpp PATH_SUFFIXES opencv4)
find_library(OpenCVImgproc_CORE_LIBRARY opencv_core)
find_library(OpenCVImgproc_IMGPROC_LIBRARY opencv_imgproc)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(OpenCVImgproc
  REQUIRED_VARS OpenCVImgproc_INCLUDE_DIR OpenCVImgproc_CORE_LIBRARY OpenCVImgproc_IMGPROC_LIBRARY)

if(OpenCVImgproc_FOUND AND NOT TARGET OpenCV::imgproc)
  add_library(OpenCV::core UNKNOWN IMPORTED)
  set_target_properties(OpenCV::core PROPERTIES
    IMPORTED_LOCATION ${OpenCVImgproc_CORE_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${OpenCVImgproc_INCLUDE_DIR})
  add_library(OpenCV::imgproc UNKNOWN IMPORTED)
  set_target_properties(OpenCV::imgproc PROPERTIES
    IMPORTED_LOCATION ${OpenCVImgproc_IMGPROC_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${OpenCVImgproc_INCLUDE_DIR}
    INTERFACE_LINK_LIBRARIES OpenCV::core)
endif()
