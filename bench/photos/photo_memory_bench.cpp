// Peak memory of decoding one photo source of each format, as the programs
// decode (the colour image alone): each decode runs in a fresh process of
// this program, which reports how far its peak resident size (VmHWM) rose
// during the decode. Counters: decode_MiB (that rise), picture_MiB (the
// decoded image, 4 bytes a pixel) and x_picture (their ratio).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_folder.h"
#include "imaging/byte_buffer.h"
#include "photos/source_photo.h"
#include "tests/photos/modern_encoders.h"
#include "tests/photos/photo_encoders.h"

// Measures decoding memory by having the program start itself again for each measurement. The
// benchmark process encodes a source into a temporary folder, spawns a child with --decode-once
// and the path, and reads one number back through a pipe. The child takes its peak before and
// after a single decode and prints the difference in KiB. A separate process is needed because the
// peak does not fall when memory is freed: encoding the source, or an earlier decode, would hide
// the rise.
extern char** environ;

namespace {

using visage::testing::Bytes;

// The values index kSources, so both must keep the same order; kSourceCount gives the table's
// size.
enum Source { kJpeg, kPng, kWebpLossy, kWebpNoisy, kWebpLossless, kHeic, kAvif, kSourceCount };
struct SourceKind {
  const char* label;
  const char* file;
  int width;
  int height;
};
// 16 MP each.
constexpr SourceKind kSources[kSourceCount] = {
    {"JPEG", "source.jpg", 4000, 4000},
    {"PNG", "source.png", 4000, 4000},
    {"WebP lossy", "lossy.webp", 4000, 4000},
    {"WebP lossy, grainy", "grainy.webp", 4000, 4000},
    {"WebP lossless", "lossless.webp", 4000, 4000},
    {"HEIC", "source.heic", 4000, 4000},
    {"AVIF", "source.avif", 4000, 4000},
};

// Smooth shading with a little grain (or much, when `grainy`: a large
// compressed file), 4 channels (BGRA when `bgr`, else RGBA), or 3.
Bytes Samples(int width, int height, int channels, bool bgr = false, bool grainy = false) {
  Bytes samples(static_cast<std::size_t>(width) * height * channels);
  // The fixed seed makes the picture, and so the encoder's input, the same in every run.
  std::uint32_t grain = 12345;
  std::uint8_t* p = samples.data();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x, p += channels) {
      grain = grain * 1664525u + 1013904223u;
      // The top 7 bits give noise from -64 to 63, the top 3 bits from -4 to 3.
      const int noise =
          grainy ? static_cast<int>(grain >> 25) - 64 : static_cast<int>(grain >> 29) - 4;
      const double shade = 128 + 90 * std::sin(x / 173.0) * std::cos(y / 131.0);
      const auto r = static_cast<std::uint8_t>(std::clamp(static_cast<int>(shade) + noise, 0, 255));
      // The clamp stops dark and bright edges from wrapping round: at y = 0 with noise -4 the
      // value becomes 0, where a bare cast to a byte would give 252.
      const auto g = static_cast<std::uint8_t>(std::clamp(255 * y / height + noise, 0, 255));
      const auto b = static_cast<std::uint8_t>(std::clamp(255 * x / width + noise, 0, 255));
      p[0] = bgr ? b : r;
      p[1] = g;
      p[2] = bgr ? r : b;
      if (channels == 4) p[3] = 255;
    }
  }
  return samples;
}

// The channel layout has to suit the encoder called: three channels for JPEG, BGRA for the WebP
// cases and RGBA for the others.
Bytes Encode(int source) {
  namespace t = visage::testing;
  const int w = kSources[source].width, h = kSources[source].height;
  switch (source) {
    case kJpeg:
      return t::EncodeJpeg({.width = w, .height = h, .quality = 90}, Samples(w, h, 3));
    case kPng:
      return t::EncodePng({.width = w, .height = h}, Samples(w, h, 4));
    case kWebpLossy:
      return t::EncodeWebp({.width = w, .height = h, .lossless = false, .quality = 90},
                           Samples(w, h, 4, true));
    case kWebpNoisy:
      return t::EncodeWebp({.width = w, .height = h, .lossless = false, .quality = 100},
                           Samples(w, h, 4, true, true));
    case kWebpLossless:
      return t::EncodeWebp({.width = w, .height = h}, Samples(w, h, 4, true));
    default:
#if VISAGE_HEIF_ENCODER  // large sources, never recorded
      return t::EncodeHeif({.width = w, .height = h, .avif = source == kAvif, .fast = true},
                           Samples(w, h, 4));
#else
      // Sources leaves HEIC and AVIF out when the encoder is off, so the benchmark does not ask
      // for this empty result.
      return {};
#endif
  }
}

// Runs in the parent alone; the child gets the finished path as an argument. The file is closed
// before the path is returned, so the child can read it whole.
std::filesystem::path SourcePath(int source) {
  static visage::bench::BenchFolder folder;
  const auto path = folder.path() / kSources[source].file;
  if (std::filesystem::exists(path)) return path;
  const Bytes file = Encode(source);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  return path;
}

// The process's peak resident size so far, in KiB.
long PeakKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) != 0) continue;
    long kib = 0;
    // Skips the 6 characters of "VmHWM:". The blanks after them must be passed by hand because
    // from_chars does not skip leading whitespace; it then stops at the space before the unit.
    const char* at = line.c_str() + 6;
    while (*at == ' ' || *at == '\t') ++at;
    std::from_chars(at, line.c_str() + line.size(), kib);
    return kib;
  }
  return -1;
}

// In the child: decodes `path` once and prints how much the peak rose.
int DecodeOnce(const char* path) {
  // Taken first, so that the memory used in starting the process is not counted as the decode's.
  const long before = PeakKiB();
  visage::ByteBuffer color, alpha;
  std::int32_t colorSize = 0, alphaSize = 0;
  const auto outcome = visage::LoadSourcePhoto(path, color, colorSize, alpha, alphaSize, false);
  if (outcome.result != visage::PhotoLoadResult::kLoaded) {
    // Errors go to stderr because stdout is the pipe to the parent, which expects a number there.
    // The exit code 1 makes DecodeInChild return -1.
    std::fprintf(stderr, "%s: %s\n", path, outcome.reason.c_str());
    return 1;
  }
  std::printf("%ld\n", PeakKiB() - before);
  return 0;
}

// Runs this program on `path` in a fresh process; the rise of its peak in KiB, or -1.
long DecodeInChild(const std::filesystem::path& path) {
  int out[2];
  if (::pipe(out) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's stdout becomes the write end of the pipe, so its printf reaches the parent.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  // The link names the running executable itself, so the child is the same program whatever
  // argv[0] or the working directory is.
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string flag = "--decode-once", file = path.string();
  char* argv[] = {self.data(), flag.data(), file.data(), nullptr};
  pid_t child = 0;
  const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string text;
  char buffer[64];
  // read reports the end only when no write end is open, so the parent must close its own copy
  // first or this loop would wait forever. The output is drained before waitpid, so the child
  // cannot block on a full pipe.
  for (ssize_t n; spawned == 0 && (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  // The order matters: waitpid runs only if a child was started, and status is examined only after
  // waitpid has filled it. A child killed by a signal also counts as failed.
  if (spawned != 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return -1;
  }
  // Stays -1 if the child's output does not begin with a number.
  long kib = -1;
  std::from_chars(text.data(), text.data() + text.size(), kib);
  return kib;
}

void BM_DecodePeakMemory(benchmark::State& state) {
  const int source = static_cast<int>(state.range(0));
  const SourceKind& kind = kSources[source];
  const auto path = SourcePath(source);
  long kib = 0;
  for (auto _ : state) {
    kib = DecodeInChild(path);
    if (kib < 0) state.SkipWithError("the decode failed");
  }
  // 4.0 * 4000 * 4000 / 1048576 is about 61.04 MiB. A rise of 125000 KiB is about 122.07 MiB,
  // giving an x_picture of 2.
  const double picture = 4.0 * kind.width * kind.height / (1 << 20);
  state.counters["decode_MiB"] = static_cast<double>(kib) / 1024;
  state.counters["picture_MiB"] = picture;
  state.counters["x_picture"] = static_cast<double>(kib) / 1024 / picture;
  state.SetLabel(std::string(kind.label) + " " + std::to_string(kind.width) + "x" +
                 std::to_string(kind.height) + ", " +
                 std::to_string(std::filesystem::file_size(path) >> 10) + " KiB");
}

void Sources(benchmark::internal::Benchmark* b) {
  for (int source = 0; source < kSourceCount; ++source) {
    if (VISAGE_HEIF_ENCODER || (source != kHeic && source != kAvif)) b->Arg(source);
  }
  // One iteration means one child process per source; the result of interest is the memory
  // counters, not the time.
  b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
}

BENCHMARK(BM_DecodePeakMemory)->Apply(Sources);

}  // namespace

int main(int argc, char** argv) {
  // Checked before the benchmark library starts, so the child only decodes and never spawns
  // children of its own.
  if (argc == 3 && std::strcmp(argv[1], "--decode-once") == 0) return DecodeOnce(argv[2]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
