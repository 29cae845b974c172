// The landmark model in the native layout gives dlib's points, bit for bit:
// on the face fixture with Debian's model, and on random pictures with small
// random models; and its cache is used, remade or passed by as it should be.
#include "placing/dlib_matrix_setup.h"

#include <dlib/image_processing.h>
#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/serialize.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <string_view>

#include "face_pictures.h"
#include "imaging/file_writes.h"
#include "imaging/replace_file.h"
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

  std::vector<const LandmarkStore*> stores = {made.get(), mapped.get()};
  // The copy the build prepared, which the Windows programs ship as the model.
  std::unique_ptr<LandmarkStore> shipped;
  if (!std::string_view(VISAGE_PREPARED_MODELS).empty()) {
    const fs::path prepared = fs::path(VISAGE_PREPARED_MODELS) / NativeLandmarkName(model);
    shipped = LandmarkStore::Open(prepared, {}, problem);
    ASSERT_TRUE(shipped) << problem;
    EXPECT_EQ(shipped->origin(), Origin::kNativeSource);
    EXPECT_EQ(shipped->trees().stamp(), mapped->trees().stamp());
    stores.push_back(shipped.get());
  }

  const testing::Picture face = testing::LoadPicture(testing::FixturePath("astronaut_face.bmp"));
  std::mt19937 random(18);
  dlib::frontal_face_detector detector = dlib::get_frontal_face_detector();
  for (const double scale : {1.0, 1.7, 3.0}) {
    SCOPED_TRACE("scale " + std::to_string(scale) + ", seed 18");
    const dlib::array2d<unsigned char> image = Gray(testing::Scaled(face, scale));
    const std::vector<dlib::rectangle> found = detector(image);
    ASSERT_FALSE(found.empty());
    for (const LandmarkStore* store : stores)
      ExpectSamePoints(dlibs, LandmarkPredictor(store->trees()), image, found[0], random, 30);
  }
}

// A small random model written by dlib itself: `depth` levels of splits in
// every tree, or one tree a level deeper when `uneven`.
fs::path WriteRandomModel(const fs::path& path, std::mt19937& random, int depth,
                          bool uneven = false, int kTrees = 7) {
  constexpr int kPoints = 5, kCascades = 3, kFeatures = 11;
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

std::vector<std::uint8_t> ReadBytes(const fs::path& path);
void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes);
std::vector<fs::path> FilesIn(const fs::path& folder);

// The native copy written ahead of use: mapped as the model itself, with
// dlib's points; used as a prepared copy while its source is unchanged, and
// passed by (the user's cache made instead) once the source changes.
TEST(NativeLandmarkFile, IsTheModelOrAPreparedCopy) {
  TempFolder folder;
  std::mt19937 random(23);
  const fs::path source = WriteRandomModel(folder / "model.dat", random, 3);
  SetMtime(source, 0);
  const fs::path native = folder / "model.landmarks";
  std::string problem;
  ASSERT_TRUE(WriteNativeLandmarks(source, native, problem)) << problem;
  EXPECT_EQ(FilesIn(folder / ""), (std::vector<fs::path>{"model.dat", "model.landmarks"}));

  dlib::shape_predictor dlibs;
  dlib::deserialize(source.string()) >> dlibs;
  {
    const auto shipped = LandmarkStore::Open(native, folder / "cache", problem);
    ASSERT_TRUE(shipped) << problem;
    EXPECT_EQ(shipped->origin(), Origin::kNativeSource);
    ExpectSamePoints(dlibs, LandmarkPredictor(shipped->trees()), Noise(random, 90, 70),
                     dlib::rectangle(20, 15, 70, 60), random, 50);
    EXPECT_FALSE(fs::exists(folder / "cache")) << "a native model needs no cache";
    EXPECT_TRUE(FaceFinder(native, folder / "cache").HasLandmarks());
  }

  const auto prepared = LandmarkStore::Open(source, folder / "cache", problem, native);
  ASSERT_TRUE(prepared) << problem;
  EXPECT_EQ(prepared->origin(), Origin::kPrepared);
  EXPECT_FALSE(fs::exists(folder / "cache")) << "the prepared copy serves without a cache";

  SetMtime(source, 1);  // libdlib-data changed the model after the copy was made
  EXPECT_EQ(LandmarkStore::Open(source, folder / "cache", problem, native)->origin(),
            Origin::kMadeAndCached);
}

// A damaged native model is refused with its reason, never handed to dlib's
// reader; a copy that cannot be written names the file and the reason.
TEST(NativeLandmarkFile, DamageAndWriteFailuresAreNamed) {
  TempFolder folder;
  std::mt19937 random(24);
  const fs::path source = WriteRandomModel(folder / "model.dat", random, 2);
  const fs::path native = folder / "model.landmarks";
  std::string problem;
  ASSERT_TRUE(WriteNativeLandmarks(source, native, problem)) << problem;
  std::vector<std::uint8_t> bytes = ReadBytes(native);
  bytes[bytes.size() / 2] ^= 0x10;
  WriteBytes(native, bytes);
  EXPECT_FALSE(LandmarkStore::Open(native, {}, problem));
  EXPECT_NE(problem.find("校验和"), std::string::npos) << problem;
  const FaceFinder finder(native, folder / "cache");
  EXPECT_FALSE(finder.HasLandmarks());
  EXPECT_EQ(finder.LandmarkProblem(), native.string() + ": 模型文件已损坏（校验和不符）");

  fs::create_directory(folder / "taken.landmarks");  // a folder where the file must go
  EXPECT_FALSE(WriteNativeLandmarks(source, folder / "taken.landmarks", problem));
  EXPECT_NE(problem.find((folder / "taken.landmarks").string()), std::string::npos) << problem;
  EXPECT_FALSE(WriteNativeLandmarks(folder / "missing.dat", native, problem));
  EXPECT_EQ(problem.rfind((folder / "missing.dat").string() + ": ", 0), 0u) << problem;
}

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  EXPECT_TRUE(out.good()) << "cannot write " << path;
}

std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    files.push_back(entry.path().filename());
  std::sort(files.begin(), files.end());
  return files;
}

// One changed byte anywhere (the header's reserve, the first number, the
// middle) fails the checksum: the copy is made again, byte for byte the one
// made first.
TEST(LandmarkCache, ChangedByteIsFoundAndTheCopyRemade) {
  TempFolder folder;
  std::mt19937 random(11);
  const fs::path source = WriteRandomModel(folder / "model.dat", random, 3);
  std::string problem;
  const fs::path cached = LandmarkStore::Open(source, folder / "cache", problem)->cacheFile();
  const std::vector<std::uint8_t> whole = ReadBytes(cached);
  for (const std::size_t offset : {std::size_t{100}, kLandmarkHeaderBytes + 3, whole.size() / 2}) {
    SCOPED_TRACE("byte " + std::to_string(offset));
    std::vector<std::uint8_t> damaged = whole;
    damaged[offset] ^= 0x01;
    WriteBytes(cached, damaged);
    const auto store = LandmarkStore::Open(source, folder / "cache", problem);
    ASSERT_TRUE(store) << problem;
    EXPECT_EQ(store->origin(), Origin::kMadeAndCached);
    EXPECT_TRUE(ReadBytes(cached) == whole) << "the copy was not made again";
  }
}

// Numbers no model holds, in a file whose checksum is right: refused by the
// checked view and remade by the store. An anchor one below the point count
// is the last one allowed.
TEST(LandmarkCache, NonFiniteNumbersAndStrayAnchorsAreRefused) {
  TempFolder folder;
  std::mt19937 random(12);
  const fs::path source = WriteRandomModel(folder / "model.dat", random, 2);
  std::string problem;
  LandmarkCounts counts;
  fs::path cached;
  {
    // Let go before the file is rewritten: Windows refuses to truncate a mapped file.
    const auto made = LandmarkStore::Open(source, folder / "cache", problem);
    counts = made->trees().counts();
    cached = made->cacheFile();
  }
  const LandmarkSections at = SectionsOf(counts);
  const std::vector<std::uint8_t> whole = ReadBytes(cached);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::uint32_t lastAnchor = static_cast<std::uint32_t>(
      at.anchors + 4 * (std::size_t{counts.cascades} * counts.features - 1));
  struct Case {
    const char* what;
    std::size_t offset;
    std::uint32_t bits;
    bool refused;
  };
  const auto bitsOf = [](float value) { return std::bit_cast<std::uint32_t>(value); };
  const Case cases[] = {
      {"initial shape NaN", at.initialShape + 4 * 3, bitsOf(nan), true},
      {"threshold infinite", at.splits + 8, bitsOf(-inf), true},
      {"leaf NaN", at.leaves + 4 * 17, bitsOf(nan), true},
      {"delta NaN", at.deltas + 4 * 5, bitsOf(nan), true},
      {"anchor = points", lastAnchor, counts.points, true},
      {"anchor = points - 1", lastAnchor, counts.points - 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> bytes = whole;
    std::memcpy(bytes.data() + c.offset, &c.bits, sizeof c.bits);
    const std::span<const std::uint8_t> pieces[] = {bytes};
    SealLandmarkHeader(bytes.data(), LandmarkFileChecksum(pieces));
    problem.clear();
    EXPECT_EQ(LandmarkTrees::Attach(bytes, problem).empty(), c.refused) << problem;
    EXPECT_EQ(problem.empty(), !c.refused);
    WriteBytes(cached, bytes);
    EXPECT_EQ(LandmarkStore::Open(source, folder / "cache", problem)->origin(),
              c.refused ? Origin::kMadeAndCached : Origin::kMapped);
  }
}

// The stamp covers every byte of the model: one changed in the middle of a
// model of several MiB, its size and time kept, makes the copy again.
TEST(LandmarkCache, StampCoversTheWholeModel) {
  TempFolder folder;
  std::mt19937 random(13);
  const fs::path source = WriteRandomModel(folder / "big.dat", random, 6, false, 300);
  SetMtime(source, 0);
  std::vector<std::uint8_t> bytes = ReadBytes(source);
  ASSERT_GT(bytes.size(), std::size_t{3} << 20);
  std::string problem;
  EXPECT_EQ(LandmarkStore::Open(source, folder / "cache", problem)->origin(),
            Origin::kMadeAndCached);
  ParsedLandmarks before, after;
  ASSERT_TRUE(ReadDlibShapePredictor(bytes, before, problem));
  // The first byte past the middle whose change leaves a model of the same shape.
  for (std::size_t offset = bytes.size() / 2;; ++offset) {
    ASSERT_LT(offset, bytes.size());
    bytes[offset] ^= 0x01;
    if (ReadDlibShapePredictor(bytes, after, problem) &&
        after.leaves.size() == before.leaves.size())
      break;
    bytes[offset] ^= 0x01;
  }
  WriteBytes(source, bytes);
  SetMtime(source, 0);
  EXPECT_EQ(LandmarkStore::Open(source, folder / "cache", problem)->origin(),
            Origin::kMadeAndCached);
}

// A cache write that fails is never renamed into place: nothing is left in
// the folder, and the model is held in memory.
TEST(CacheWrites, FailedWriteLeavesNothing) {
  TempFolder folder;
  std::mt19937 random(14);
  const fs::path source = WriteRandomModel(folder / "model.dat", random, 2);
  fs::create_directory(folder / "cache");
  FailWritesAfterForTesting(1000);
  std::string problem;
  const auto store = LandmarkStore::Open(source, folder / "cache", problem);
  const dlib::frontal_face_detector detector = LoadFrontalFaceDetector(folder / "cache");
  FailWritesAfterForTesting(std::nullopt);
  ASSERT_TRUE(store) << problem;
  EXPECT_EQ(store->origin(), Origin::kMadeInMemory);
  EXPECT_GT(detector.num_detectors(), 0u);
  EXPECT_EQ(FilesIn(folder / "cache"), std::vector<fs::path>{});
}

// What dead writers left in the cache folder goes, in today's and in the
// earlier naming; a running process's temporary and other files stay.
TEST(CacheWrites, DeadWritersTemporariesAreSwept) {
  TempFolder folder;
  std::mt19937 random(15);
  const fs::path source = WriteRandomModel(folder / "model.dat", random, 2);
  const fs::path cache = folder / "cache";
  fs::create_directory(cache);
  const std::string dead = "2147483000", alive = std::to_string(CurrentProcessId());
  const std::vector<std::string> gone = {".visage-" + dead + "-3.tmp",
                                         "model-0123456789abcdef.landmarks." + dead + ".tmp",
                                         "frontal_face_detector-dlib-19.24.0.dat." + dead + ".tmp"};
  const std::vector<std::string> kept = {".visage-" + alive + "-3.tmp",
                                         "model-0123456789abcdef.landmarks." + alive + ".tmp",
                                         "notes." + dead + ".tmp", "notes.txt"};
  for (const auto& names : {gone, kept})
    for (const std::string& name : names) std::ofstream(cache / name) << "x";
  std::string problem;
  const fs::path cached = LandmarkStore::Open(source, cache, problem)->cacheFile();
  std::vector<fs::path> expected = {cached.filename()};
  for (const std::string& name : kept) expected.push_back(name);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FilesIn(cache), expected);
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

// A changed byte in the cached detector (in dlib's own bytes, which made its
// reader divide by zero, in the magic, in the checksum, in the middle) is
// found before dlib reads it: the copy is made again, byte for byte.
TEST(DetectorCache, ChangedByteIsFoundAndTheCopyRemade) {
  TempFolder folder;
  LoadFrontalFaceDetector(folder / "cache");
  const fs::path cached = fs::directory_iterator(folder / "cache")->path();
  const std::vector<std::uint8_t> whole = ReadBytes(cached);
  for (const std::size_t offset :
       {std::size_t{16 + 9}, std::size_t{3}, std::size_t{12}, whole.size() / 2, whole.size() - 1}) {
    SCOPED_TRACE("byte " + std::to_string(offset));
    std::vector<std::uint8_t> damaged = whole;
    damaged[offset] = damaged[offset] == 0 ? 1 : 0;
    WriteBytes(cached, damaged);
    EXPECT_GT(LoadFrontalFaceDetector(folder / "cache").num_detectors(), 0u);
    EXPECT_TRUE(ReadBytes(cached) == whole) << "the copy was not made again";
  }
}

// The detector prepared ahead of use serves without touching the cache; a
// damaged one is passed by, never handed to dlib.
TEST(DetectorCache, PreparedCopyServesWithoutACache) {
  TempFolder folder;
  std::string problem;
  ASSERT_TRUE(WriteFrontalFaceDetector(folder / "prepared", problem)) << problem;
  EXPECT_GT(LoadFrontalFaceDetector(folder / "cache", folder / "prepared").num_detectors(), 0u);
  EXPECT_FALSE(fs::exists(folder / "cache"));

  const fs::path prepared = fs::directory_iterator(folder / "prepared")->path();
  std::vector<std::uint8_t> bytes = ReadBytes(prepared);
  bytes[16 + 9] = 0;  // the byte that made dlib's reader divide by zero
  WriteBytes(prepared, bytes);
  EXPECT_GT(LoadFrontalFaceDetector(folder / "cache", folder / "prepared").num_detectors(), 0u);
  EXPECT_EQ(FilesIn(folder / "cache"), std::vector<fs::path>{prepared.filename()});

  fs::remove(prepared);
  fs::create_directory(prepared);  // a folder where the file must go
  EXPECT_FALSE(WriteFrontalFaceDetector(folder / "prepared", problem));
  EXPECT_NE(problem.find(prepared.string()), std::string::npos) << problem;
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
