// The landmark model in the native layout gives dlib's points, bit for bit:
// on the face fixture with Debian's model, and on random pictures with small
// random models; and its cache is used, remade or passed by as it should be.
#include "placing/dlib_matrix_setup.h"

#include <dlib/image_processing.h>
#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/serialize.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "face_pictures.h"
#include "placing/dlib_model_reader.h"
#include "placing/face_detector_cache.h"
#include "placing/face_finder.h"
#include "placing/landmark_cache.h"
#include "placing/landmark_model.h"
#include "placing/landmark_predictor.h"

namespace visage::placing {
namespace {

namespace fs = std::filesystem;
using Origin = LandmarkStore::Origin;

class TempFolder {
 public:
  TempFolder() {
    std::random_device random;
    for (int attempt = 0; m_path.empty(); ++attempt) {
      if (attempt == 100) std::abort();
      const fs::path candidate =
          fs::temp_directory_path() / ("visage-landmarks-" + std::to_string(random()));
      if (fs::create_directory(candidate)) m_path = candidate;
    }
  }
  ~TempFolder() { fs::remove_all(m_path); }
  fs::path operator/(const char* name) const { return m_path / name; }

 private:
  fs::path m_path;
};

dlib::array2d<unsigned char> Gray(const testing::Picture& picture) {
  dlib::array2d<unsigned char> image(picture.height, picture.width);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const std::uint8_t* p = picture.At(x, y);
      image[y][x] = static_cast<unsigned char>((p[0] + 2 * p[1] + p[2]) / 4);
    }
  return image;
}

// Every point of both predictors on the box and on boxes moved and resized
// around it; the first difference fails with its box and point.
void ExpectSamePoints(const dlib::shape_predictor& dlibs, const LandmarkPredictor& ours,
                      const dlib::array2d<unsigned char>& image, const dlib::rectangle& box,
                      std::mt19937& random, int boxes) {
  std::uniform_int_distribution<long> shift(-12, 12);
  for (int b = 0; b < boxes; ++b) {
    const dlib::rectangle moved =
        b == 0 ? box
               : dlib::rectangle(box.left() + shift(random), box.top() + shift(random),
                                 box.right() + shift(random), box.bottom() + shift(random));
    const dlib::full_object_detection expected = dlibs(image, moved);
    const dlib::full_object_detection got = ours(image, moved);
    ASSERT_EQ(got.num_parts(), expected.num_parts());
    for (unsigned long i = 0; i < expected.num_parts(); ++i) {
      ASSERT_EQ(got.part(i), expected.part(i)) << "box " << b << ", point " << i;
    }
  }
}

TEST(NativeLandmarks, DebiansModelGivesDlibsPointsOnTheFixture) {
  const fs::path model = LandmarkModelPath();
  if (!fs::exists(model)) GTEST_SKIP() << model << " is not installed";
  dlib::shape_predictor dlibs;
  dlib::deserialize(model.string()) >> dlibs;
  TempFolder cache;
  std::string problem;
  const auto made = LandmarkStore::Open(model, cache / "cache", problem);
  ASSERT_TRUE(made) << problem;
  EXPECT_EQ(made->origin(), Origin::kMadeAndCached);
  const auto mapped = LandmarkStore::Open(model, cache / "cache", problem);
  ASSERT_TRUE(mapped) << problem;
  EXPECT_EQ(mapped->origin(), Origin::kMapped);
  EXPECT_EQ(mapped->trees().counts().points, 68u);
  EXPECT_LT(fs::file_size(mapped->cacheFile()), fs::file_size(model));

  const testing::Picture face = testing::LoadPicture(testing::FixturePath("astronaut_face.bmp"));
  std::mt19937 random(18);
  dlib::frontal_face_detector detector = dlib::get_frontal_face_detector();
  for (const double scale : {1.0, 1.7, 3.0}) {
    SCOPED_TRACE("scale " + std::to_string(scale) + ", seed 18");
    const dlib::array2d<unsigned char> image = Gray(testing::Scaled(face, scale));
    const std::vector<dlib::rectangle> found = detector(image);
    ASSERT_FALSE(found.empty());
    for (const LandmarkStore* store : {made.get(), mapped.get()})
      ExpectSamePoints(dlibs, LandmarkPredictor(store->trees()), image, found[0], random, 30);
  }
}

// A small random model written by dlib itself: `depth` levels of splits in
// every tree, or one tree a level deeper when `uneven`.
fs::path WriteRandomModel(const fs::path& path, std::mt19937& random, int depth,
                          bool uneven = false) {
  constexpr int kPoints = 5, kCascades = 3, kTrees = 7, kFeatures = 11;
  std::uniform_real_distribution<float> value(-0.3f, 0.3f);
  dlib::matrix<float, 0, 1> initial(2 * kPoints);
  for (int k = 0; k < 2 * kPoints; ++k) initial(k) = 0.5f + value(random);
  std::vector<std::vector<dlib::impl::regression_tree>> forests(kCascades);
  std::vector<std::vector<dlib::vector<float, 2>>> pixels(kCascades);
  for (int c = 0; c < kCascades; ++c) {
    for (int f = 0; f < kFeatures; ++f)
      pixels[c].emplace_back(0.5f + 2 * value(random), 0.5f + 2 * value(random));
    for (int t = 0; t < kTrees; ++t) {
      dlib::impl::regression_tree tree;
      const int levels = uneven && c == 1 && t == 2 ? depth + 1 : depth;
      for (int s = 0; s < (1 << levels) - 1; ++s)
        tree.splits.push_back({random() % kFeatures, random() % kFeatures, 100 * value(random)});
      for (int l = 0; l < 1 << levels; ++l) {
        dlib::matrix<float, 0, 1> leaf(2 * kPoints);
        for (int k = 0; k < 2 * kPoints; ++k) leaf(k) = value(random) / 7;
        tree.leaf_values.push_back(leaf);
      }
      forests[c].push_back(tree);
    }
  }
  dlib::serialize(path.string()) << dlib::shape_predictor(initial, forests, pixels);
  return path;
}

dlib::array2d<unsigned char> Noise(std::mt19937& random, int width, int height) {
  dlib::array2d<unsigned char> image(height, width);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image[y][x] = static_cast<unsigned char>(random());
  return image;
}

TEST(NativeLandmarks, RandomModelsGiveDlibsPoints) {
  TempFolder folder;
  std::mt19937 random(21);
  for (int depth = 1; depth <= 4; ++depth) {
    SCOPED_TRACE("depth " + std::to_string(depth) + ", seed 21");
    const fs::path path = WriteRandomModel(folder / "random.dat", random, depth);
    dlib::shape_predictor dlibs;
    dlib::deserialize(path.string()) >> dlibs;
    std::string problem;
    const auto store = LandmarkStore::Open(path, {}, problem);
    ASSERT_TRUE(store) << problem;
    EXPECT_EQ(store->origin(), Origin::kMadeInMemory);
    const dlib::array2d<unsigned char> image = Noise(random, 90, 70);
    const LandmarkPredictor ours(store->trees());
    ExpectSamePoints(dlibs, ours, image, dlib::rectangle(20, 15, 70, 60), random, 200);
    // A box so large that one ulp of the shape moves a point by pixels: the
    // sums must be dlib's to the last bit.
    ExpectSamePoints(dlibs, ours, image,
                     dlib::rectangle(-300000000, -200000000, 300000000, 300000000), random, 1);
  }
}

// Trees of two depths are not held natively: dlib's own reader serves.
TEST(NativeLandmarks, UnevenTreesAreLeftToDlib) {
  TempFolder folder;
  std::mt19937 random(5);
  const fs::path path = WriteRandomModel(folder / "uneven.dat", random, 2, /*uneven=*/true);
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
  ParsedLandmarks parsed;
  std::string problem;
  EXPECT_FALSE(ReadDlibShapePredictor(bytes, parsed, problem));
  EXPECT_FALSE(problem.empty());
  EXPECT_FALSE(LandmarkStore::Open(path, folder / "cache", problem));
  const FaceFinder finder(path, folder / "cache");
  EXPECT_TRUE(finder.HasLandmarks());
}

// Sets the file's time to `seconds` after a moment two days ago (mingw's
// library cannot set times far from now).
void SetMtime(const fs::path& path, int seconds) {
  static const auto kBase =
      std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::now()) -
      std::chrono::hours(48);
  fs::last_write_time(path, kBase + std::chrono::seconds(seconds));
}

TEST(LandmarkCache, UsedWhileTheSourceIsTheSameRemadeOtherwise) {
  TempFolder folder;
  std::mt19937 random(7);
  const fs::path source = WriteRandomModel(folder / "model.dat", random, 3);
  SetMtime(source, 0);
  const fs::path cache = folder / "cache";
  std::string problem;
  const auto open = [&] {
    const auto store = LandmarkStore::Open(source, cache, problem);
    EXPECT_TRUE(store) << problem;
    return store ? store->origin() : Origin::kMadeInMemory;
  };
  EXPECT_EQ(open(), Origin::kMadeAndCached);
  EXPECT_EQ(open(), Origin::kMapped);
  const fs::path cached = LandmarkStore::Open(source, cache, problem)->cacheFile();
  EXPECT_EQ(cached.parent_path(), cache);
  EXPECT_EQ(fs::directory_iterator(cache)->path(), cached);  // no temporary left

  SetMtime(source, 1);  // touched
  EXPECT_EQ(open(), Origin::kMadeAndCached);
  EXPECT_EQ(open(), Origin::kMapped);

  WriteRandomModel(source, random, 3);  // another model, same size and time
  SetMtime(source, 1);
  EXPECT_EQ(open(), Origin::kMadeAndCached);

  fs::resize_file(cached, fs::file_size(cached) - 64);  // cut short
  EXPECT_EQ(open(), Origin::kMadeAndCached);

  // A feature number out of range in the first split: refused, remade.
  {
    std::fstream file(cached, std::ios::in | std::ios::out | std::ios::binary);
    const std::size_t splits =
        SectionsOf(LandmarkStore::Open(source, cache, problem)->trees().counts()).splits;
    file.seekp(static_cast<std::streamoff>(splits));
    const std::uint32_t huge = 1000000;
    file.write(reinterpret_cast<const char*>(&huge), sizeof huge);
  }
  EXPECT_EQ(open(), Origin::kMadeAndCached);
  EXPECT_EQ(open(), Origin::kMapped);
}

// A file where the cache folder must go: the model is made in memory, and
// works the same.
TEST(LandmarkCache, UnwritableCacheFallsBackToMemory) {
  TempFolder folder;
  std::mt19937 random(9);
  const fs::path source = WriteRandomModel(folder / "model.dat", random, 2);
  std::ofstream(folder / "cache") << "not a folder";
  std::string problem;
  const auto store = LandmarkStore::Open(source, folder / "cache", problem);
  ASSERT_TRUE(store) << problem;
  EXPECT_EQ(store->origin(), Origin::kMadeInMemory);
  dlib::shape_predictor dlibs;
  dlib::deserialize(source.string()) >> dlibs;
  ExpectSamePoints(dlibs, LandmarkPredictor(store->trees()), Noise(random, 60, 60),
                   dlib::rectangle(10, 10, 50, 50), random, 20);
}

// The cached detector is dlib's: the same faces with the same scores.
TEST(DetectorCache, GivesDlibsDetections) {
  TempFolder folder;
  const dlib::frontal_face_detector dlibs = dlib::get_frontal_face_detector();
  const dlib::frontal_face_detector made = LoadFrontalFaceDetector(folder / "cache");
  const dlib::frontal_face_detector read = LoadFrontalFaceDetector(folder / "cache");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder / "cache"), {}), 1);
  const testing::Picture face = testing::LoadPicture(testing::FixturePath("astronaut_face.bmp"));
  for (const double scale : {1.0, 2.3}) {
    dlib::array2d<unsigned char> image = Gray(testing::Scaled(face, scale));
    std::vector<dlib::rect_detection> expected, got;
    dlib::frontal_face_detector a = dlibs, b = read;
    a(image, expected);
    b(image, got);
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].rect, expected[i].rect);
      EXPECT_EQ(got[i].detection_confidence, expected[i].detection_confidence);
    }
  }
  // A damaged copy is made again.
  std::ofstream(fs::directory_iterator(folder / "cache")->path()) << "garbage";
  EXPECT_GT(LoadFrontalFaceDetector(folder / "cache").num_detectors(), 0u);
}

#ifndef _WIN32
TEST(LandmarkCache, FolderFromTheEnvironment) {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  const std::string savedXdg = xdg ? xdg : "", savedHome = home ? home : "";
  ::setenv("XDG_CACHE_HOME", "/x/cache", 1);
  ::setenv("HOME", "/home/u", 1);
  EXPECT_EQ(DefaultLandmarkCacheFolder(), fs::path("/x/cache/visage"));
  ::setenv("XDG_CACHE_HOME", "relative", 1);  // not absolute: ignored
  EXPECT_EQ(DefaultLandmarkCacheFolder(), fs::path("/home/u/.cache/visage"));
  ::unsetenv("XDG_CACHE_HOME");
  ::unsetenv("HOME");
  EXPECT_EQ(DefaultLandmarkCacheFolder(), fs::path());
  if (xdg) ::setenv("XDG_CACHE_HOME", savedXdg.c_str(), 1);
  if (home) ::setenv("HOME", savedHome.c_str(), 1);
}
#else
TEST(LandmarkCache, FolderFromTheEnvironment) {
  const wchar_t* local = ::_wgetenv(L"LOCALAPPDATA");
  const std::wstring saved = local ? local : L"";
  ::_wputenv_s(L"LOCALAPPDATA", L"C:\\Users\\u\\AppData\\Local");
  EXPECT_EQ(DefaultLandmarkCacheFolder(), fs::path(L"C:\\Users\\u\\AppData\\Local\\Visage\\cache"));
  ::_wputenv_s(L"LOCALAPPDATA", L"relative");  // not absolute: ignored
  EXPECT_EQ(DefaultLandmarkCacheFolder(), fs::path());
  ::_wputenv_s(L"LOCALAPPDATA", saved.c_str());
}
#endif

}  // namespace
}  // namespace visage::placing
