#include <windows.h>

#include <cstdlib>
#include <string>

#include "placing/landmark_cache.h"
#include "placing/landmark_model.h"

namespace visage::placing {
namespace {

std::filesystem::path ProgramFolder() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return {};
    if (length < name.size()) {
      name.resize(length);
      return std::filesystem::path(name).parent_path();
    }
    name.resize(name.size() * 2);
  }
}

std::filesystem::path BesideProgramOr(const std::filesystem::path& built) {
  const std::filesystem::path beside = ProgramFolder() / built.filename();
  std::error_code error;
  if (std::filesystem::is_regular_file(beside, error)) return beside;
  return built;
}

}  // namespace

// Installed beside the program in the native layout (so the first search
// makes no cache), or as dlib's file; a build that runs where it was made
// (its tests under Wine) finds the one the build named.
std::filesystem::path LandmarkModelPath() {
  const std::filesystem::path built(VISAGE_LANDMARK_MODEL);
  const std::filesystem::path native = ProgramFolder() / NativeLandmarkName(built);
  std::error_code error;
  if (std::filesystem::is_regular_file(native, error)) return native;
  return BesideProgramOr(built);
}

std::filesystem::path PreparedModelFolder() { return ProgramFolder(); }

std::filesystem::path FaceDetectorModelPath() {
  return BesideProgramOr(VISAGE_FACE_DETECTOR_MODEL);
}

// The user's local application data: %LOCALAPPDATA%\Visage\cache.
std::filesystem::path DefaultLandmarkCacheFolder() {
  const wchar_t* folder = ::_wgetenv(L"LOCALAPPDATA");
  if (folder == nullptr) return {};
  const std::filesystem::path local(folder);
  if (!local.is_absolute()) return {};
  return local / L"Visage" / L"cache";
}

}  // namespace visage::placing
