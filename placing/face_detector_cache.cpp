/*
 * Loads a face detector from a checksummed file, and builds and stores it anew when no good copy
 * is found. Reading goes through ReadCached to ReadWhole, which passes the payload on only if
 * HeaderFor, run over it again, gives the header found in the file; WriteCached puts that same
 * header in front of what it writes. Both directions share HeaderFor and CacheFileIn, so a change
 * to the layout or the file name reaches them together. SharedFrontalFaceDetector runs the load
 * once and keeps the result.
 */
#include "placing/face_detector_cache.h"

#include <dlib/revision.h>
#include <dlib/serialize.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

#include "imaging/failure.h"
#include "imaging/replace_file.h"
#include "placing/cache_folder.h"
#include "placing/content_checksum.h"
#include "placing/landmark_cache.h"
#include "placing/landmark_model.h"

namespace visage::placing {
namespace {

// A view, not a copy: the text must outlive the span.
std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::filesystem::path CacheFileIn(const std::filesystem::path& folder) {
  return folder /
         ("frontal_face_detector-dlib-" + std::to_string(DLIB_MAJOR_VERSION) + "." +
          std::to_string(DLIB_MINOR_VERSION) + "." + std::to_string(DLIB_PATCH_VERSION) + ".dat");
}

// The cached file: a magic, the XXH3 checksum of the rest (little-endian),
// then the detector as dlib serializes it.
constexpr char kMagic[8] = {'V', 'S', 'G', 'F', 'D', 'T', '1', '\n'};
// Eight bytes of magic and eight of checksum, so the payload starts at offset 16.
constexpr std::size_t kHeaderBytes = sizeof kMagic + sizeof(std::uint64_t);

std::array<std::uint8_t, kHeaderBytes> HeaderFor(std::string_view payload) {
  std::array<std::uint8_t, kHeaderBytes> header{};
  std::memcpy(header.data(), kMagic, sizeof kMagic);
  const std::uint64_t checksum = ChecksumOf(AsBytes(payload));
  // Shifting fixes the byte order whatever the machine's: a checksum of 0x0102 is stored as 02, 01
  // and six zeros.
  for (std::size_t i = 0; i < sizeof checksum; ++i)
    header[sizeof kMagic + i] = static_cast<std::uint8_t>(checksum >> (8 * i));
  return header;
}

// The file's dlib payload when it is whole (its magic and checksum hold), or nothing.
std::optional<std::string> ReadWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad() || bytes.size() < kHeaderBytes) return std::nullopt;
  std::string payload = bytes.substr(kHeaderBytes);
  // One comparison checks magic and checksum together, as the expected header is rebuilt from the
  // payload just read.
  if (std::memcmp(bytes.data(), HeaderFor(payload).data(), kHeaderBytes) != 0) return std::nullopt;
  return payload;
}

bool ReadCached(const std::filesystem::path& file, dlib::frontal_face_detector& detector) {
  const std::optional<std::string> payload = ReadWhole(file);
  if (!payload) return false;  // never handed to dlib, whose reader trusts its input
  std::istringstream in(*payload);
  try {
    dlib::deserialize(detector, in);
  } catch (const std::exception&) {  // dlib reports a bad file only by throwing
    // The detector may be partly filled by now, so callers must not use it after false;
    // LoadFrontalFaceDetector overwrites it.
    return false;
  }
  // A payload that reads without error but holds no detectors counts as a miss too.
  return detector.num_detectors() > 0;
}

// Written under a temporary name and renamed only when whole, so a reader
// never sees half.
bool WriteCached(const std::filesystem::path& file, const dlib::frontal_face_detector& detector,
                 Failure* failure) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  std::ostringstream out;
  try {
    dlib::serialize(detector, out);
  } catch (const std::exception& problem) {
    if (failure) *failure = {file.string(), problem.what()};
    return false;
  }
  const std::string payload = std::move(out).str();
  const std::array<std::uint8_t, kHeaderBytes> header = HeaderFor(payload);
  // These spans only point at header and payload, which must both live until Write returns.
  const std::span<const std::uint8_t> parts[] = {header, AsBytes(payload)};
  StagedFile staged;
  // Place runs only after Write has succeeded, so a failed write never replaces an existing copy.
  return staged.Write(file, parts, failure) && staged.Place(failure, FolderSync::kByCaller);
}

}  // namespace

dlib::frontal_face_detector LoadFrontalFaceDetector(const std::filesystem::path& cacheFolder,
                                                    const std::filesystem::path& preparedFolder) {
  dlib::frontal_face_detector detector;
  if (!preparedFolder.empty() && ReadCached(CacheFileIn(preparedFolder), detector)) return detector;
  if (!cacheFolder.empty()) SweepCacheFolder(cacheFolder);
  if (!cacheFolder.empty() && ReadCached(CacheFileIn(cacheFolder), detector)) return detector;
  detector = dlib::get_frontal_face_detector();
  // The null failure drops any write error: the detector is already in hand, and a later load
  // simply builds it again.
  if (!cacheFolder.empty()) WriteCached(CacheFileIn(cacheFolder), detector, nullptr);
  return detector;
}

// Builds the detector afresh instead of reading a cached copy, and touches `problem` only on
// failure.
bool WriteFrontalFaceDetector(const std::filesystem::path& folder, std::string& problem) {
  Failure failure;
  if (WriteCached(CacheFileIn(folder), dlib::get_frontal_face_detector(), &failure)) return true;
  problem = FailureText(failure);
  return false;
}

const dlib::frontal_face_detector& SharedFrontalFaceDetector() {
  // The language makes concurrent first callers wait for a single initialization.
  static const dlib::frontal_face_detector detector =
      LoadFrontalFaceDetector(DefaultLandmarkCacheFolder(), PreparedModelFolder());
  return detector;
}

}  // namespace visage::placing
