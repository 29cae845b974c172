// A folder of photos worked on as the review list does: every picture decoded,
// its faces proposed and the first face's five outputs rendered, on a pool of
// threads, each row taken into the review as it comes back.
//   bench_folder [DIR] [--photos N] [--jobs N]
// Makes DIR (default /tmp/visage-folder-bench) with N (100) JPEG photos of
// 2000 x 3000 from the face fixture when it is not there yet, then prints the
// time the landmark model takes to load, and from the start of the folder's
// work, the time to its first row and to its last, in milliseconds, with the
// CPU time the rows took (which a loaded machine does not change).
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "face_pictures.h"
#include "folder/folder_pictures.h"
#include "folder/folder_review.h"
#include "folder/folder_search.h"
#include "jobs/folder_pool.h"
#include "jobs/thread_start.h"
#include "placing/landmark_model.h"
#include "tests/photos/photo_encoders.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using visage::testing::Picture;

constexpr int kWidth = 2000, kHeight = 3000;

// CPU time of the whole process so far (all threads), in milliseconds.
double CpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double Since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Photo `i`: the face enlarged 7x to 9.4x, on a gray ground, somewhere in the
// upper half, every other one mirrored, so no two rows are alike.
Picture Photo(const Picture& face, int i) {
  const Picture scaled = visage::testing::Scaled(face, 7.0 + (i % 7) * 0.4);
  const Picture placed = visage::testing::Padded(
      scaled, kWidth, kHeight, (kWidth - scaled.width) * (i % 5) / 4, (i % 3) * 300);
  return i % 2 ? visage::testing::Mirrored(placed) : placed;
}

bool MakeFolder(const fs::path& folder, int count) {
  fs::create_directories(folder);
  const Picture face =
      visage::testing::LoadPicture(visage::testing::FixturePath("astronaut_face.bmp"));
  if (face.width == 0) return false;
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "photo_%03d.jpg", i + 1);
    if (fs::exists(folder / name)) continue;
    const Picture photo = Photo(face, i);
    visage::testing::Bytes rgb;
    rgb.reserve(static_cast<std::size_t>(kWidth) * kHeight * 3);
    for (std::size_t p = 0; p < photo.bgra.size(); p += 4) {
      rgb.push_back(photo.bgra[p + 2]);
      rgb.push_back(photo.bgra[p + 1]);
      rgb.push_back(photo.bgra[p]);
    }
    const visage::testing::Bytes jpeg =
        visage::testing::EncodeJpeg({.width = kWidth, .height = kHeight, .quality = 90}, rgb);
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()),
               static_cast<std::streamsize>(jpeg.size()));
    std::fprintf(stderr, "\rmaking %s", name);
  }
  std::fprintf(stderr, "\n");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace visage;
  fs::path folder = "/tmp/visage-folder-bench";
  int photos = 100, jobs = CoreCount();
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--photos") && i + 1 < argc) {
      photos = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--jobs") && i + 1 < argc) {
      jobs = std::atoi(argv[++i]);
    } else {
      folder = argv[i];
    }
  }
  if (!MakeFolder(folder, photos)) {
    std::fprintf(stderr, "cannot read the face fixture\n");
    return 1;
  }
  auto start = Clock::now();
  const placing::FaceFinder finder(placing::LandmarkModelPath());
  const double modelMs = Since(start);

  start = Clock::now();
  const double cpuStart = CpuMs();
  const auto listed = ListFolderPictures(folder);
  std::vector<fs::path> pictures = listed ? *listed : std::vector<fs::path>();
  if (pictures.size() > static_cast<std::size_t>(photos)) pictures.resize(photos);
  FolderReview review(pictures, 1, folder / "BMPOUT");
  std::mutex mutex;
  double firstMs = 0;
  std::size_t faces = 0;
  FolderPool pool(pictures.size(), jobs, [&](std::size_t index) {
    KindCanvases canvases;
    PictureSearch search = SearchPicture(pictures[index], finder, &canvases);
    const std::lock_guard lock(mutex);
    review.Arrive(index, std::move(search));
    if (review.SearchedCount() == 1) firstMs = Since(start);
    faces += review.row(index).faces.size();
  });
  pool.Wait();
  const double allMs = Since(start);
  const double cpuMs = CpuMs() - cpuStart;
  double load[1] = {0};
  getloadavg(load, 1);
  std::printf("photos %zu of %dx%d, %d threads, landmark model %s, load average %.1f\n",
              pictures.size(), kWidth, kHeight, jobs, finder.HasLandmarks() ? "loaded" : "missing",
              load[0]);
  std::printf("model load       %8.0f ms\n", modelMs);
  std::printf("first row        %8.0f ms\n", firstMs);
  std::printf("all rows         %8.0f ms  (%.0f ms a photo, %zu faces found)\n", allMs,
              allMs / std::max<std::size_t>(pictures.size(), 1), faces);
  std::printf("CPU for the rows %8.0f ms  (%.0f ms a photo; on %d free cores about %.0f ms)\n",
              cpuMs, cpuMs / std::max<std::size_t>(pictures.size(), 1), jobs, cpuMs / jobs);
  return 0;
}
