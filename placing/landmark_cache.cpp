#include "placing/landmark_cache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "imaging/file_descriptor.h"
#include "imaging/file_io.h"
#include "placing/dlib_model_reader.h"

namespace visage::placing {
namespace {

constexpr std::size_t kHashedEnds = std::size_t{1} << 20;

std::uint64_t Fnv1a(std::span<const std::uint8_t> bytes, std::uint64_t hash) {
  for (const std::uint8_t b : bytes) hash = (hash ^ b) * 0x100000001B3ull;
  return hash;
}

// A read-only mapping of a whole file, released when it goes.
struct Mapping {
  void* address = MAP_FAILED;
  std::size_t size = 0;
  ~Mapping() {
    if (address != MAP_FAILED) ::munmap(address, size);
  }
  std::span<const std::uint8_t> bytes() const {
    return {static_cast<const std::uint8_t*>(address), size};
  }
};

bool Map(int fd, std::size_t size, Mapping& mapping) {
  if (size == 0) return false;
  mapping.address = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  mapping.size = size;
  return mapping.address != MAP_FAILED;
}

SourceStamp StampOf(std::span<const std::uint8_t> source, const struct stat& info) {
  SourceStamp stamp;
  stamp.size = static_cast<std::uint64_t>(info.st_size);
  stamp.mtimeNs = std::int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec;
  const std::size_t head = std::min(kHashedEnds, source.size());
  stamp.hash = Fnv1a(source.first(head), 0xCBF29CE484222325ull);
  stamp.hash = Fnv1a(source.last(std::min(kHashedEnds, source.size())), stamp.hash);
  return stamp;
}

// The cache file's name: the model's own name and a hash of its full path,
// so two models never share one.
std::filesystem::path CacheFileFor(const std::filesystem::path& folder,
                                   const std::filesystem::path& source) {
  const std::string full = std::filesystem::absolute(source).lexically_normal().string();
  const std::uint64_t hash = Fnv1a(
      {reinterpret_cast<const std::uint8_t*>(full.data()), full.size()}, 0xCBF29CE484222325ull);
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return folder / (source.stem().string() + "-" + hex + ".landmarks");
}

// The parts of the native layout, in file order, with the padding between.
struct Part {
  std::size_t offset;
  const void* data;
  std::size_t bytes;
};

std::vector<Part> PartsOf(const ParsedLandmarks& m, const std::uint8_t* header) {
  const LandmarkSections s = SectionsOf(m.counts);
  return {{0, header, kLandmarkHeaderBytes},
          {s.initialShape, m.initialShape.data(), m.initialShape.size() * sizeof(float)},
          {s.splits, m.splits.data(), m.splits.size() * sizeof(LandmarkSplit)},
          {s.leaves, m.leaves.data(), m.leaves.size() * sizeof(float)},
          {s.anchors, m.anchors.data(), m.anchors.size() * sizeof(std::uint32_t)},
          {s.deltas, m.deltas.data(), m.deltas.size() * sizeof(float)}};
}

bool WriteAll(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t wrote = ::write(fd, p, size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    p += wrote;
    size -= static_cast<std::size_t>(wrote);
  }
  return true;
}

// Writes the model to a temporary file beside `target`, then renames it over
// `target`. A cache is not worth a sync: a file cut short by a crash fails
// the size check and is made again.
bool WriteCache(const std::filesystem::path& target, const ParsedLandmarks& model,
                const std::uint8_t* header) {
  std::error_code error;
  std::filesystem::create_directories(target.parent_path(), error);
  const std::filesystem::path temporary =
      target.string() + "." + std::to_string(::getpid()) + ".tmp";
  FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (!fd.valid()) return false;
  static const std::uint8_t zeros[64] = {};
  std::size_t at = 0;
  bool written = true;
  for (const Part& part : PartsOf(model, header)) {
    written = written && WriteAll(fd.get(), zeros, part.offset - at) &&
              WriteAll(fd.get(), part.data, part.bytes);
    at = part.offset + part.bytes;
  }
  written = written && WriteAll(fd.get(), zeros, SectionsOf(model.counts).total - at);
  written = fd.Close() == 0 && written;
  if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

LandmarkStore::~LandmarkStore() {
  if (m_mapping != nullptr) ::munmap(m_mapping, m_mappedBytes);
}

std::unique_ptr<LandmarkStore> LandmarkStore::Open(const std::filesystem::path& source,
                                                   const std::filesystem::path& cacheFolder,
                                                   std::string& problem) {
  std::uint64_t length = 0;
  const FileDescriptor sourceFd = OpenRegularFileForReading(source, length);
  struct stat info {};
  Mapping sourceMap;
  if (!sourceFd.valid() || ::fstat(sourceFd.get(), &info) != 0 ||
      !Map(sourceFd.get(), static_cast<std::size_t>(length), sourceMap)) {
    problem = ReadRefusalReason(source);
    if (problem.empty()) problem = "无法读取";
    return nullptr;
  }
  const SourceStamp stamp = StampOf(sourceMap.bytes(), info);
  std::unique_ptr<LandmarkStore> store(new LandmarkStore);
  if (!cacheFolder.empty()) {
    store->m_cacheFile = CacheFileFor(cacheFolder, source);
    if (store->MapCache(stamp)) return store;
  }
  ParsedLandmarks model;
  if (!ReadDlibShapePredictor(sourceMap.bytes(), model, problem)) return nullptr;
  std::uint8_t header[kLandmarkHeaderBytes];
  WriteLandmarkHeader(header, model.counts, stamp);
  if (!cacheFolder.empty() && WriteCache(store->m_cacheFile, model, header) &&
      store->MapCache(stamp)) {
    store->m_origin = Origin::kMadeAndCached;
    return store;
  }
  store->HoldInMemory(model, header);
  store->m_origin = Origin::kMadeInMemory;
  if (store->m_trees.empty()) {
    problem = "模型无效";
    return nullptr;
  }
  return store;
}

bool LandmarkStore::MapCache(const SourceStamp& stamp) {
  const FileDescriptor fd(::open(m_cacheFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  struct stat info {};
  if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  Mapping mapping;
  if (!Map(fd.get(), static_cast<std::size_t>(info.st_size), mapping)) return false;
  std::string problem;
  const LandmarkTrees trees = LandmarkTrees::Attach(mapping.bytes(), problem);
  if (trees.empty() || !(trees.stamp() == stamp)) return false;
  m_trees = trees;
  m_mapping = mapping.address;
  m_mappedBytes = mapping.size;
  mapping.address = MAP_FAILED;  // kept: the store unmaps it
  m_origin = Origin::kMapped;
  return true;
}

void LandmarkStore::HoldInMemory(const ParsedLandmarks& model, const std::uint8_t* header) {
  const std::size_t total = SectionsOf(model.counts).total;
  m_memory.reset(new std::uint8_t[total]());
  for (const Part& part : PartsOf(model, header))
    std::memcpy(m_memory.get() + part.offset, part.data, part.bytes);
  std::string problem;
  m_trees = LandmarkTrees::Attach({m_memory.get(), total}, problem);
}

std::filesystem::path DefaultLandmarkCacheFolder() {
  for (const auto& [variable, below] : {std::pair{"XDG_CACHE_HOME", ""}, {"HOME", ".cache"}}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || value[0] != '/') continue;
    return std::filesystem::path(value) / below / "visage";
  }
  return {};
}

}  // namespace visage::placing
