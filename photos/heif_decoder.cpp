// HEIC and AVIF through libheif, which reads the file through our reader:
// the boxes it parses and the ranges of compressed data the primary picture
// needs, nothing else. The picture comes out with the file's own transforms
// (rotation, mirroring, crop) applied: those, not EXIF, say how it is shown.
#include <libheif/heif.h>

#include <algorithm>
#include <memory>
#include <string>

#include "photos/heif_items.h"
#include "photos/photo_decoders.h"

namespace visage {
namespace {

// What the reader callbacks share through `userdata`. `shortRead` outlives the failing call, so
// that ErrorRefusal can tell a truncated file from other damage.
struct ReaderState {
  PhotoInput* input;
  bool shortRead;
};

ReaderState& StateOf(void* userdata) { return *static_cast<ReaderState*>(userdata); }

std::int64_t GetPosition(void* userdata) {
  return static_cast<std::int64_t>(StateOf(userdata).input->position());
}

int Read(void* data, size_t size, void* userdata) {
  ReaderState& state = StateOf(userdata);
  // libheif takes 0 as success; a partly filled buffer is a failure.
  if (state.input->Read(static_cast<std::uint8_t*>(data), size) == size) return 0;
  state.shortRead = true;
  return -1;
}

int Seek(std::int64_t position, void* userdata) {
  if (position < 0) return -1;
  StateOf(userdata).input->Seek(static_cast<std::uint64_t>(position));
  return 0;
}

heif_reader_grow_status WaitForFileSize(std::int64_t size, void* userdata) {
  // The length is known from the start, so nothing is waited for: a size within it is reached, a
  // larger or negative one lies beyond the end.
  const bool within =
      size >= 0 && static_cast<std::uint64_t>(size) <= StateOf(userdata).input->length();
  return within ? heif_reader_grow_status_size_reached : heif_reader_grow_status_size_beyond_eof;
}

// The 1 is the version of libheif's reader interface; the callbacks follow in the order of its
// fields.
constexpr heif_reader kReader = {1, GetPosition, Read, Seek, WaitForFileSize};

// libheif's objects, released in the reverse order of their making.
struct HeifObjects {
  HeifObjects() { heif_init(nullptr); }
  ~HeifObjects() {
    // Pointers stay null until their step has made the object, so an early return from DecodeHeif
    // releases just what exists.
    if (image) heif_image_release(image);
    if (options) heif_decoding_options_free(options);
    if (handle) heif_image_handle_release(handle);
    if (context) heif_context_free(context);
    heif_deinit();
  }
  heif_context* context = nullptr;
  heif_image_handle* handle = nullptr;
  heif_decoding_options* options = nullptr;
  heif_image* image = nullptr;
};

// Lack of memory and unsupported content are told first, even after a short read. A short read
// then outweighs libheif's own message, which may name only a consequence of the missing bytes.
PhotoOutcome ErrorRefusal(const heif_error& error, const ReaderState& state) {
  switch (error.code) {
    case heif_error_Memory_allocation_error:
      return Refusal(PhotoLoadResult::kTooLarge, kNoMemoryReason);
    case heif_error_Unsupported_feature:
    case heif_error_Unsupported_filetype:
      return Refusal(PhotoLoadResult::kUnsupported,
                     std::string("不支持的HEIF内容（") + error.message + "）");
    default:
      break;
  }
  if (state.shortRead || error.subcode == heif_suberror_End_of_data) {
    return Refusal(PhotoLoadResult::kDamaged, kTruncatedReason);
  }
  return Refusal(PhotoLoadResult::kDamaged, std::string("数据有误：") + error.message);
}

// RGB or RGBA rows to BGRA, alpha un-premultiplied where the file stores it
// multiplied in.
void CopyRows(const std::uint8_t* plane, int stride, bool alpha, bool premultiplied,
              PhotoImage& image, std::uint32_t width, std::uint32_t height) {
  const int step = alpha ? 4 : 3;
  for (std::uint32_t y = 0; y < height; ++y) {
    // Rows may be padded, so each starts at a multiple of `stride` and not of width * step.
    // Widening before the multiplication keeps the offset of a late row from overflowing int.
    const std::uint8_t* in = plane + static_cast<std::ptrdiff_t>(stride) * y;
    std::uint8_t* out = image.Row(y);
    for (std::uint32_t x = 0; x < width; ++x, in += step, out += 4) {
      const std::uint8_t a = alpha ? in[3] : 255;
      const auto straight = [&](std::uint8_t c) {
        // Opaque pixels need no change, and alpha 0 would divide by zero.
        if (!premultiplied || a == 255 || a == 0) return c;
        // Adding a / 2 rounds to the nearest value: c = 64 with a = 128 gives 16384 / 128 = 128. A
        // colour above its alpha, such as c = 200 with a = 100, comes to 510 and is held at 255.
        return static_cast<std::uint8_t>(std::min(255, (c * 255 + a / 2) / a));
      };
      out[0] = straight(in[2]);
      out[1] = straight(in[1]);
      out[2] = straight(in[0]);
      out[3] = a;
    }
  }
}

// No compressed item takes more than this many bytes a pixel of the largest
// picture declared, plus room for metadata: an item beyond it is refused
// before libheif reads it whole.
constexpr std::uint64_t kMaxItemBytesPerPixel = 8;
constexpr std::uint64_t kItemHeadroom = std::uint64_t{1} << 20;

bool ItemsFitTheirPictures(PhotoInput& input) {
  const HeifItemSizes sizes = ReadHeifItemSizes(input);
  // Without sizes to compare, the file passes here and is left to libheif. For a largest picture
  // of 1000 x 1000 pixels the limit is 8000000 + 1048576 = 9048576 bytes.
  return !sizes.found ||
         sizes.largestItem <= kMaxItemBytesPerPixel * sizes.largestPixels + kItemHeadroom;
}

}  // namespace

std::string_view ReadFormatNames() { return "BMP、PNG、JPEG、WebP、HEIC和AVIF"; }

// Goes from the item check through opening and the declared size to decoding and copying. Each
// failing step sets `decode.outcome` and returns at once; `image` is not touched before Allocate.
PhotoDecode DecodeHeif(PhotoInput& input, PhotoImage& image) {
  PhotoDecode decode;
  if (!ItemsFitTheirPictures(input)) {
    decode.outcome = Refusal(PhotoLoadResult::kDamaged, "数据有误：HEIF数据块大于图片所需");
    return decode;
  }
  // Has to outlive the context, which keeps reading through this address while it decodes; being
  // declared before `heif`, it is destroyed after it.
  ReaderState state{&input, false};
  HeifObjects heif;
  heif.context = heif_context_alloc();
  if (heif.context == nullptr) {
    decode.outcome = Refusal(PhotoLoadResult::kTooLarge, kNoMemoryReason);
    return decode;
  }
  heif_error error = heif_context_read_from_reader(heif.context, &kReader, &state, nullptr);
  if (error.code == heif_error_Ok) {
    error = heif_context_get_primary_image_handle(heif.context, &heif.handle);
  }
  if (error.code != heif_error_Ok) {
    decode.outcome = ErrorRefusal(error, state);
    return decode;
  }
  const int width = heif_image_handle_get_width(heif.handle);
  const int height = heif_image_handle_get_height(heif.handle);
  if (width <= 0 || height <= 0) {
    decode.outcome = Refusal(PhotoLoadResult::kDamaged, "数据有误：HEIF图像的大小为0或未声明（" +
                                                            std::to_string(width) + "×" +
                                                            std::to_string(height) + "）");
    return decode;
  }
  // Checked on the declared size, so that an oversized picture is refused before any pixels are
  // decoded.
  if (!PhotoImage::Fits(width, height)) {
    decode.outcome =
        TooLargeRefusal(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    return decode;
  }
  // Chooses the interleaved layout asked of libheif below and the pixel step in CopyRows; the two
  // must agree, or the rows are read out of step.
  decode.hasAlpha = heif_image_handle_has_alpha_channel(heif.handle) != 0;
  heif.options = heif_decoding_options_alloc();
  // CopyRows reads one byte a channel, so deeper pictures have to come out as 8 bits.
  heif.options->convert_hdr_to_8bit = 1;
  error = heif_decode_image(
      heif.handle, &heif.image, heif_colorspace_RGB,
      decode.hasAlpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, heif.options);
  // Compressed data is read during decoding too, so a truncated file may show only here; `state`
  // still tells it apart.
  if (error.code != heif_error_Ok) {
    decode.outcome = ErrorRefusal(error, state);
    return decode;
  }
  // Measured again on the decoded image, since the copy has to stay within the plane libheif
  // really made, whatever the handle declared.
  const int shownWidth = heif_image_get_width(heif.image, heif_channel_interleaved);
  const int shownHeight = heif_image_get_height(heif.image, heif_channel_interleaved);
  int stride = 0;
  const std::uint8_t* plane =
      heif_image_get_plane_readonly(heif.image, heif_channel_interleaved, &stride);
  if (plane == nullptr || shownWidth <= 0 || shownHeight <= 0 ||
      !PhotoImage::Fits(shownWidth, shownHeight)) {
    decode.outcome = Refusal(PhotoLoadResult::kDamaged, "数据有误：解码后的图像无效");
    return decode;
  }
  if (!image.Allocate(shownWidth, shownHeight, 1)) {
    decode.outcome = Refusal(PhotoLoadResult::kTooLarge, kNoMemoryReason);
    return decode;
  }
  // The plane belongs to `heif.image`, so its rows must be copied before `heif` goes out of scope.
  CopyRows(plane, stride, decode.hasAlpha, heif_image_is_premultiplied_alpha(heif.image) != 0,
           image, static_cast<std::uint32_t>(shownWidth), static_cast<std::uint32_t>(shownHeight));
  return decode;
}

}  // namespace visage
