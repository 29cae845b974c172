/*
 * Makes one face finder on first demand and hands the same one to every caller.
 */
#include "placing/shared_face_finder.h"

#include <atomic>
#include <mutex>

#include "placing/landmark_model.h"

namespace visage::placing {
namespace {

std::mutex g_making;
std::shared_ptr<const FaceFinder> g_finder;  // guarded by g_making
std::atomic<bool> g_ready{false};

}  // namespace

std::shared_ptr<const FaceFinder> SharedFaceFinder() {
  const std::lock_guard<std::mutex> lock(g_making);
  if (!g_finder) {
    g_finder = std::make_shared<const FaceFinder>(LandmarkModelPath());
    // Set only after the finder exists; if making it throws, the next call tries again.
    g_ready = true;
  }
  return g_finder;
}

bool SharedFaceFinderReady() { return g_ready; }

}  // namespace visage::placing
