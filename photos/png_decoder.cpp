// libpng reports errors by longjmp. Every libpng call is made inside one of
// the phase functions below, each with its own setjmp; a phase and the
// callbacks libpng calls hold only plain data, so the jump skips no
// destructor. The images are allocated between phases, by the caller.
#include <png.h>

#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "imaging/source_limits.h"
#include "photos/photo_decoders.h"

namespace visage {
namespace {

// libpng keeps a few rows of its own; a block larger than this is refused as
// too large rather than asked of the system.
constexpr png_alloc_size_t kMaxLibraryBlock = png_alloc_size_t{256} << 20;

struct PngState {
  PhotoInput* input;
  bool truncated;
  bool outOfMemory;
  char message[160];
};

PngState& StateOf(png_structp png) { return *static_cast<PngState*>(png_get_error_ptr(png)); }

void OnError(png_structp png, png_const_charp message) {
  PngState& state = StateOf(png);
  std::snprintf(state.message, sizeof state.message, "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void ReadFromInput(png_structp png, png_bytep out, png_size_t length) {
  PngState& state = *static_cast<PngState*>(png_get_io_ptr(png));
  if (state.input->Read(out, length) < length) {
    state.truncated = true;
    png_error(png, "truncated");
  }
}

png_voidp Allocate(png_structp png, png_alloc_size_t size) {
  if (size > kMaxLibraryBlock) {
    StateOf(png).outOfMemory = true;
    return nullptr;
  }
  return std::malloc(size);
}

void Free(png_structp, png_voidp block) { std::free(block); }

struct PngHeader {
  png_uint_32 width;
  png_uint_32 height;
  bool hasAlpha;
  int passes;
};

// Reads up to the first image data and sets the transforms that turn every
// colour type and depth into 8-bit BGRA.
bool ReadHeader(png_structp png, png_infop info, PngHeader& header) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  header.width = png_get_image_width(png, info);
  header.height = png_get_image_height(png, info);
  const int colorType = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  const bool transparentColor = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  header.hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || transparentColor;
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (transparentColor) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_scale_16(png);
  if ((colorType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  header.passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != png_size_t{4} * header.width) {
    png_error(png, "unexpected row size after the transforms");
  }
  return true;
}

// Interlaced pictures come in several passes over the same rows, each pass
// adding to what the row holds, so rows are read where they stay.
bool ReadRows(png_structp png, const PngHeader& header, PhotoImage& image) {
  if (setjmp(png_jmpbuf(png))) return false;
  for (int pass = 0; pass < header.passes; ++pass) {
    for (png_uint_32 row = 0; row < header.height; ++row)
      png_read_row(png, image.Row(row), nullptr);
  }
  return true;
}

PhotoOutcome Failure(const PngState& state) {
  if (state.outOfMemory) return Refusal(PhotoLoadResult::kTooLarge, kNoMemoryReason);
  if (state.truncated) return Refusal(PhotoLoadResult::kDamaged, kTruncatedReason);
  return Refusal(PhotoLoadResult::kDamaged, std::string("数据有误：") + state.message);
}

std::uint32_t ReadU32Be(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The size IHDR declares, read before libpng is given the file: a picture too
// large is refused before anything is allocated for it.
bool DeclaredSizeFits(PhotoInput& input, PhotoOutcome& refusal) {
  constexpr std::size_t kIhdrEnd = 8 + 8 + 13;
  std::uint8_t head[kIhdrEnd];
  const std::size_t got = input.Read(head, sizeof head);
  input.Seek(0);
  if (got < kIhdrEnd) {
    refusal = Refusal(PhotoLoadResult::kDamaged, kTruncatedReason);
    return false;
  }
  if (std::memcmp(head + 12, "IHDR", 4) != 0) return true;  // libpng says what is wrong
  const std::uint32_t width = ReadU32Be(head + 16);
  const std::uint32_t height = ReadU32Be(head + 20);
  if (width == 0 || height == 0 || PhotoImage::Fits(width, height)) return true;
  refusal = TooLargeRefusal(width, height);
  return false;
}

}  // namespace

PhotoDecode DecodePng(PhotoInput& input, PhotoImage& image) {
  PhotoDecode decode;
  if (!DeclaredSizeFits(input, decode.outcome)) return decode;
  PngState state{&input, false, false, {}};
  png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning,
                                             &state, Allocate, Free);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    decode.outcome = Refusal(PhotoLoadResult::kTooLarge, kNoMemoryReason);
    return decode;
  }
  png_set_read_fn(png, &state, ReadFromInput);
  // No side may be longer than the pixel limit; IHDR is refused otherwise.
  constexpr auto kMaxSide = static_cast<png_uint_32>(kMaxSourcePixels);
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_set_chunk_cache_max(png, 1000);
  png_set_chunk_malloc_max(png, 8u << 20);

  PngHeader header{};
  if (!ReadHeader(png, info, header)) {
    decode.outcome = Failure(state);
  } else if (!PhotoImage::Fits(header.width, header.height)) {
    decode.outcome = TooLargeRefusal(header.width, header.height);
  } else if (!image.Allocate(header.width, header.height, 1)) {
    decode.outcome = Refusal(PhotoLoadResult::kTooLarge, kNoMemoryReason);
  } else if (!ReadRows(png, header, image)) {
    decode.outcome = Failure(state);
  }
  decode.hasAlpha = header.hasAlpha;
  png_destroy_read_struct(&png, &info, nullptr);
  return decode;
}

}  // namespace visage
