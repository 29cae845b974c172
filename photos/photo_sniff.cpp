// Formats told apart by their first bytes. Those Visage reads go to their
// decoder; the others are named, so a refusal can say what the file is.
#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "photos/source_photo.h"

namespace visage {
namespace {

using Bytes = std::span<const std::uint8_t>;
using namespace std::string_view_literals;

bool At(Bytes head, std::size_t offset, std::string_view magic) {
  return head.size() >= offset + magic.size() &&
         std::memcmp(head.data() + offset, magic.data(), magic.size()) == 0;
}

// ISO base media files (HEIF, AVIF, camera raws, videos) start with an ftyp
// box: its size, "ftyp", the major brand, a minor version, then compatible
// brands, as many as the box (and the head read) holds.
struct Brands {
  std::string_view major;
  std::array<std::string_view, 12> compatible;
  std::size_t count = 0;

  bool Has(std::initializer_list<std::string_view> wanted) const {
    for (const std::string_view brand : wanted) {
      if (major == brand) return true;
      for (std::size_t i = 0; i < count; ++i)
        if (compatible[i] == brand) return true;
    }
    return false;
  }
};

bool ReadBrands(Bytes head, Brands& brands) {
  if (!At(head, 4, "ftyp") || head.size() < 12) return false;
  const std::size_t box =
      std::size_t{head[0]} << 24 | std::size_t{head[1]} << 16 | std::size_t{head[2]} << 8 | head[3];
  const auto brand = [&](std::size_t offset) {
    return std::string_view(reinterpret_cast<const char*>(head.data() + offset), 4);
  };
  brands.major = brand(8);
  const std::size_t end = std::min(box, head.size());
  for (std::size_t at = 16; at + 4 <= end && brands.count < brands.compatible.size(); at += 4)
    brands.compatible[brands.count++] = brand(at);
  return true;
}

bool IsHeif(const Brands& brands) {
  return brands.Has({"heic", "heix", "heim", "heis", "hevc", "hevx", "hevm", "hevs", "avif", "avis",
                     "mif1", "msf1", "mif2", "miaf"});
}

struct Magic {
  std::string_view bytes;  // at the start of the file
  std::string_view name;
};

// Camera raws built on TIFF other than the two below are named TIFF.
constexpr Magic kUnreadable[] = {
    {"IIRO"sv, "ORF"},
    {"IIU\0"sv, "RW2"},
    {"II*\0"sv, "TIFF"},
    {"MM\0*"sv, "TIFF"},
    {"II+\0"sv, "TIFF"},
    {"MM\0+"sv, "TIFF"},
    {"FUJIFILMCCD-RAW"sv, "RAF"},
    {"GIF87a"sv, "GIF"},
    {"GIF89a"sv, "GIF"},
    {"8BPS"sv, "PSD"},
    {"\xFF\x0A"sv, "JPEG XL"},
    {"\0\0\0\x0CJXL \r\n\x87\n"sv, "JPEG XL"},
    {"\0\0\0\x0CjP  \r\n\x87\n"sv, "JPEG 2000"},
    {"\xFF\x4F\xFF\x51"sv, "JPEG 2000"},
    {"qoif"sv, "QOI"},
    {"v/1\x01"sv, "OpenEXR"},
    {"#?RADIANCE"sv, "HDR"},
    {"#?RGBE"sv, "HDR"},
    {"DDS "sv, "DDS"},
    {"gimp xcf"sv, "XCF"},
    {"BPG\xFB"sv, "BPG"},
    {"%PDF-"sv, "PDF"},
    {"<svg"sv, "SVG"},
};

// An icon or cursor directory: reserved 0, type 1 or 2, at least one image.
std::string_view IconName(Bytes head) {
  if (head.size() < 6 || head[0] != 0 || head[1] != 0 || head[3] != 0) return {};
  if (head[4] == 0 && head[5] == 0) return {};
  if (head[2] == 1) return "ICO";
  if (head[2] == 2) return "CUR";
  return {};
}

// Netpbm: "P1" to "P7" and a blank.
std::string_view NetpbmName(Bytes head) {
  if (head.size() < 3 || head[0] != 'P' || head[1] < '1' || head[1] > '7') return {};
  const std::uint8_t c = head[2];
  return c == ' ' || c == '\n' || c == '\r' || c == '\t' ? "PNM" : std::string_view{};
}

}  // namespace

PhotoFormat SniffPhotoFormat(std::span<const std::uint8_t> head) {
  if (At(head, 0, "\x89PNG\r\n\x1A\n"sv)) return PhotoFormat::kPng;
  if (At(head, 0, "\xFF\xD8\xFF")) return PhotoFormat::kJpeg;
  if (At(head, 0, "RIFF") && At(head, 8, "WEBP")) return PhotoFormat::kWebp;
  Brands brands;
  if (ReadBrands(head, brands) && IsHeif(brands)) return PhotoFormat::kHeif;
  return PhotoFormat::kUnknown;
}

std::string_view PhotoFormatName(std::span<const std::uint8_t> head) {
  switch (SniffPhotoFormat(head)) {
    case PhotoFormat::kPng:
      return "PNG";
    case PhotoFormat::kJpeg:
      return "JPEG";
    case PhotoFormat::kWebp:
      return "WebP";
    case PhotoFormat::kHeif: {
      Brands brands;
      ReadBrands(head, brands);
      return brands.Has({"avif", "avis"}) ? "AVIF" : "HEIC";
    }
    case PhotoFormat::kUnknown:
      break;
  }
  return UnreadableFormatName(head);
}

std::string_view UnreadableFormatName(std::span<const std::uint8_t> head) {
  if (SniffPhotoFormat(head) != PhotoFormat::kUnknown) return {};
  if (At(head, 0, "II*\0"sv) && At(head, 8, "CR\x02"sv)) return "CR2";
  for (const Magic& magic : kUnreadable)
    if (At(head, 0, magic.bytes)) return magic.name;
  Brands brands;
  if (ReadBrands(head, brands) && brands.major == "crx ") return "CR3";
  if (const std::string_view icon = IconName(head); !icon.empty()) return icon;
  return NetpbmName(head);
}

}  // namespace visage
