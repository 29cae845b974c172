/*
 * Gets a landmark model into memory in the native layout and hands out trees that point into that
 * memory. Open tries the source itself if it is already native, then a prepared copy, then the
 * cached copy, and last a parse of dlib's file, which goes into the cache or, failing that, onto
 * the heap. The store owns the mapping or heap block its trees read from, so the trees must not
 * outlive it. Disk writes, the heap block and the checksum are all built from one list of parts,
 * which keeps their bytes identical.
 */
#include "placing/landmark_cache.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <span>
#include <string_view>
#include <system_error>
#include <vector>

#include "imaging/failure.h"
#include "imaging/file_io.h"
#include "imaging/replace_file.h"
#include "placing/cache_folder.h"
#include "placing/content_checksum.h"
#include "placing/dlib_model_reader.h"

namespace visage::placing {
namespace {

using Bytes = std::span<const std::uint8_t>;

// Takes the running hash as an argument, so the caller supplies the start value; empty input
// returns it unchanged.
std::uint64_t Fnv1a(std::span<const std::uint8_t> bytes, std::uint64_t hash) {
  for (const std::uint8_t b : bytes) hash = (hash ^ b) * 0x100000001B3ull;
  return hash;
}

SourceStamp StampOf(const std::filesystem::path& path, std::span<const std::uint8_t> source) {
  SourceStamp stamp;
  stamp.size = source.size();
  std::error_code error;
  const auto written = std::filesystem::last_write_time(path, error);
  // An unreadable time becomes 0 instead of an error, so the stamp can still be made and compared.
  stamp.mtimeNs =
      error ? 0
            : std::chrono::duration_cast<std::chrono::nanoseconds>(written.time_since_epoch())
                  .count();
  stamp.hash = ChecksumOf(source);
  return stamp;
}

// The cache file's name: the model's own name and a hash of its full path,
// so two models never share one.
std::filesystem::path CacheFileFor(const std::filesystem::path& folder,
                                   const std::filesystem::path& source) {
  std::error_code error;
  // The path is made absolute and normalized first, so "a/../m.dat" and "m.dat" opened from the
  // same folder give one cache name. The normalization is purely lexical: symbolic links are not
  // followed.
  const std::string full = std::filesystem::absolute(source, error).lexically_normal().string();
  const std::uint64_t hash = Fnv1a(
      {reinterpret_cast<const std::uint8_t*>(full.data()), full.size()}, 0xCBF29CE484222325ull);
  // 16 hex digits and the terminating zero.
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

// The parts point into `m` and `header` and copy nothing, so both must outlive the result. The
// offsets come from SectionsOf, the same function the reader uses to find the sections.
std::vector<Part> PartsOf(const ParsedLandmarks& m, const std::uint8_t* header) {
  const LandmarkSections s = SectionsOf(m.counts);
  return {{0, header, kLandmarkHeaderBytes},
          {s.initialShape, m.initialShape.data(), m.initialShape.size() * sizeof(float)},
          {s.splits, m.splits.data(), m.splits.size() * sizeof(LandmarkSplit)},
          {s.leaves, m.leaves.data(), m.leaves.size() * sizeof(float)},
          {s.anchors, m.anchors.data(), m.anchors.size() * sizeof(std::uint32_t)},
          {s.deltas, m.deltas.data(), m.deltas.size() * sizeof(float)}};
}

// The whole file as pieces in file order: the parts and the zeros between.
std::vector<Bytes> PiecesOf(const ParsedLandmarks& model, const std::uint8_t* header) {
  // 64 zeros cover any gap, since sections start at multiples of 64 and the padding before one is
  // at most 63 bytes.
  static const std::uint8_t zeros[64] = {};
  std::vector<Bytes> pieces;
  std::size_t at = 0;
  const auto add = [&](std::size_t offset, const void* data, std::size_t bytes) {
    if (offset > at) pieces.emplace_back(zeros, offset - at);
    pieces.emplace_back(static_cast<const std::uint8_t*>(data), bytes);
    at = offset + bytes;
  };
  for (const Part& part : PartsOf(model, header)) add(part.offset, part.data, part.bytes);
  // An empty part at the very end makes `add` emit the padding after the last section, so the
  // pieces sum to exactly `total`, the size Attach demands.
  add(SectionsOf(model.counts).total, zeros, 0);
  return pieces;
}

// Writes the model to a temporary file beside `target` and renames it over
// `target` only when every byte was written.
bool WriteCopy(const std::filesystem::path& target, const ParsedLandmarks& model,
               const std::uint8_t* header, Failure* failure) {
  std::error_code error;
  std::filesystem::create_directories(target.parent_path(), error);
  const std::vector<Bytes> pieces = PiecesOf(model, header);
  StagedFile staged;
  // Place runs only if Write succeeded, so a failed write leaves the target alone. `failure` may
  // be null when the caller does not need the reason.
  return staged.Write(target, pieces, failure) && staged.Place(failure, FolderSync::kByCaller);
}

// The header of the native copy of `model`, made from `stamp`, sealed.
void HeaderFor(const ParsedLandmarks& model, const SourceStamp& stamp, std::uint8_t* header) {
  // The order matters: the checksum covers the header too, and PiecesOf refers to this very
  // buffer, so counts and stamp must be in place before it is computed.
  WriteLandmarkHeader(header, model.counts, stamp);
  SealLandmarkHeader(header, LandmarkFileChecksum(PiecesOf(model, header)));
}

std::string ReadProblem(const std::filesystem::path& path) {
  const std::string reason = ReadRefusalReason(path);
  return reason.empty() ? "无法读取" : reason;
}

}  // namespace

LandmarkStore::~LandmarkStore() = default;

std::unique_ptr<LandmarkStore> LandmarkStore::Open(const std::filesystem::path& source,
                                                   const std::filesystem::path& cacheFolder,
                                                   std::string& problem,
                                                   const std::filesystem::path& preparedCopy) {
  std::unique_ptr<MappedFile> sourceMap = MappedFile::Open(source);
  if (!sourceMap) {
    problem = ReadProblem(source);
    return nullptr;
  }
  std::unique_ptr<LandmarkStore> store(new LandmarkStore);
  // A native source needs neither stamp nor cache. If it proves damaged, Open gives up, as there
  // is no dlib file to rebuild it from.
  if (StartsAsNativeLandmarks(sourceMap->bytes())) {
    if (!store->MapNative(std::move(sourceMap), problem)) return nullptr;
    return store;
  }
  // Hashes every byte of the source, so it is left until the native case is ruled out.
  const SourceStamp stamp = StampOf(source, sourceMap->bytes());
  if (!preparedCopy.empty() && store->MapCopy(preparedCopy, stamp)) {
    // MapCopy has just set kMapped, so the origin is corrected after it, here and for a newly
    // cached copy below.
    store->m_origin = Origin::kPrepared;
    return store;
  }
  if (!cacheFolder.empty()) {
    SweepCacheFolder(cacheFolder);
    store->m_cacheFile = CacheFileFor(cacheFolder, source);
    if (store->MapCopy(store->m_cacheFile, stamp)) return store;
  }
  ParsedLandmarks model;
  if (!ReadDlibShapePredictor(sourceMap->bytes(), model, problem)) return nullptr;
  std::uint8_t header[kLandmarkHeaderBytes];
  HeaderFor(model, stamp, header);
  // The new copy is mapped back from disk, so it passes the same checks as one found on a later
  // run. If writing or mapping fails, control falls through to the heap; no Failure is passed
  // because an unwritable cache is not an error here.
  if (!cacheFolder.empty() && WriteCopy(store->m_cacheFile, model, header, nullptr) &&
      store->MapCopy(store->m_cacheFile, stamp)) {
    store->m_origin = Origin::kMadeAndCached;
    return store;
  }
  store->HoldInMemory(model, header);
  store->m_origin = Origin::kMadeInMemory;
  // HoldInMemory returns nothing; empty trees are the sign that Attach refused the model, for
  // example for an index out of range or a NaN.
  if (store->m_trees.empty()) {
    problem = "模型无效";
    return nullptr;
  }
  return store;
}

bool LandmarkStore::MapCopy(const std::filesystem::path& file, const SourceStamp& stamp) {
  std::unique_ptr<MappedFile> mapping = MappedFile::Open(file);
  if (!mapping) return false;
  std::string problem;
  // Attached to a local first, so a copy that is damaged or has another stamp leaves the store as
  // it was and Open can try the next one.
  const LandmarkTrees trees = LandmarkTrees::Attach(mapping->bytes(), problem);
  if (trees.empty() || !(trees.stamp() == stamp)) return false;
  m_trees = trees;
  // Moving the pointer does not move the mapped bytes, so the trees attached above stay valid.
  m_mapping = std::move(mapping);
  m_origin = Origin::kMapped;
  return true;
}

bool LandmarkStore::MapNative(std::unique_ptr<MappedFile> source, std::string& problem) {
  m_trees = LandmarkTrees::Attach(source->bytes(), problem);
  if (m_trees.empty()) return false;
  m_mapping = std::move(source);
  m_origin = Origin::kNativeSource;
  return true;
}

void LandmarkStore::HoldInMemory(const ParsedLandmarks& model, const std::uint8_t* header) {
  const std::size_t total = SectionsOf(model.counts).total;
  // The trailing () zeroes the block. The gaps between parts are never written below, yet the
  // checksum in the header counts them as zeros.
  m_memory.reset(new std::uint8_t[total]());
  for (const Part& part : PartsOf(model, header))
    std::memcpy(m_memory.get() + part.offset, part.data, part.bytes);
  std::string problem;
  m_trees = LandmarkTrees::Attach({m_memory.get(), total}, problem);
}

// Needs no store: it parses, seals and writes. The stamp is taken from `source` just as Open takes
// it, so Open accepts the result as a prepared copy while the source stays unchanged.
bool WriteNativeLandmarks(const std::filesystem::path& source, const std::filesystem::path& target,
                          std::string& problem) {
  const std::unique_ptr<MappedFile> sourceMap = MappedFile::Open(source);
  if (!sourceMap) {
    problem = source.string() + ": " + ReadProblem(source);
    return false;
  }
  ParsedLandmarks model;
  if (!ReadDlibShapePredictor(sourceMap->bytes(), model, problem)) {
    problem = source.string() + ": " + problem;
    return false;
  }
  std::uint8_t header[kLandmarkHeaderBytes];
  HeaderFor(model, StampOf(source, sourceMap->bytes()), header);
  Failure failure;
  if (!WriteCopy(target, model, header, &failure)) {
    problem = FailureText(failure);
    return false;
  }
  return true;
}

std::filesystem::path NativeLandmarkName(const std::filesystem::path& source) {
  std::filesystem::path name = source.filename();
  return name.replace_extension(".landmarks");
}

bool HoldsNativeLandmarks(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::uint8_t start[8] = {};
  file.read(reinterpret_cast<char*>(start), sizeof start);
  // A file that cannot be opened or has fewer than 8 bytes puts the stream in a failed state and
  // gives false. Only the magic is compared; the full checks are left to Attach.
  return file && StartsAsNativeLandmarks(start);
}

}  // namespace visage::placing
