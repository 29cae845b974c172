#include "imaging/source_bmp.h"

#include <array>

#include "imaging/file_io.h"
#include "imaging/little_endian.h"

namespace visage {

BmpCheckResult CheckBmpBytes(std::span<const std::uint8_t> head, std::uint64_t fileLength) {
  std::array<std::uint8_t, 6> bytes{};  // bytes a shorter file lacks stay 0
  for (std::size_t i = 0; i < bytes.size() && i < head.size(); ++i) bytes[i] = head[i];
  if (bytes[0] != 'B' || bytes[1] != 'M') return BmpCheckResult::kNotBmp;
  // The whole length is compared, so a file of 4 GiB or more never passes.
  if (ReadU32Le(&bytes[2]) != fileLength) return BmpCheckResult::kDamaged;
  return BmpCheckResult::kPassed;
}

BmpCheckResult CheckBmpFile(const std::filesystem::path& path) {
  if (path.empty()) return BmpCheckResult::kRefusedSilently;
  std::uint64_t length = 0;
  const FileDescriptor file = OpenRegularFileForReading(path, length);
  if (!file.valid()) return BmpCheckResult::kRefusedSilently;
  std::array<std::uint8_t, 6> head{};
  const std::ptrdiff_t got = ReadAt(file.get(), head.data(), head.size(), 0);
  if (got < 0) return BmpCheckResult::kRefusedSilently;
  return CheckBmpBytes(std::span(head).first(static_cast<std::size_t>(got)), length);
}

}  // namespace visage
