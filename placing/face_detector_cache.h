#pragma once

#include "placing/dlib_matrix_setup.h"

#include <dlib/image_processing/frontal_face_detector.h>

#include <filesystem>
#include <string>

namespace visage::placing {

// dlib's frontal face detector, the one get_frontal_face_detector() makes.
// That function decompresses it from text compiled into the program, about
// half a second of CPU each time; the detector is therefore kept, after the
// first time, in dlib's own serialized form in `cacheFolder` (named by dlib's
// version, whose text it is) and read back from there in milliseconds. The
// cached copy carries a checksum of its content: one that fails it, or that
// dlib cannot read, is made again and never handed to dlib's reader; without
// a cache folder the detector is decompressed. A copy in `preparedFolder`
// (read only) is used before the cache.
dlib::frontal_face_detector LoadFrontalFaceDetector(
    const std::filesystem::path& cacheFolder, const std::filesystem::path& preparedFolder = {});

// Writes the detector's copy into `folder`, as the cache holds it: for the
// prepared folder. False, with `problem` naming the file and the reason, when
// it cannot.
bool WriteFrontalFaceDetector(const std::filesystem::path& folder, std::string& problem);

// One detector for the process, loaded on first use from the default cache
// folder; each thread copies it, as the detector keeps scratch space.
const dlib::frontal_face_detector& SharedFrontalFaceDetector();

}  // namespace visage::placing
