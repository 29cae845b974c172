// HEIC and AVIF test files, written with libheif and its x265 and aom
// encoders (built only where libheif has them), each recorded for the build
// without them when VISAGE_HEIF_RECORDINGS names a folder.
#include <libheif/heif.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/photos/heif_recording.h"
#include "tests/photos/modern_encoders.h"

namespace visage::testing {

namespace {

void Check(const heif_error& error) {
  if (error.code == heif_error_Ok) return;
  std::fprintf(stderr, "test encoder: %s\n", error.message);
  std::abort();
}

heif_error WriteToBytes(heif_context*, const void* data, size_t size, void* userdata) {
  auto* out = static_cast<Bytes*>(userdata);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
  return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

}  // namespace

Bytes EncodeHeif(const HeifLayout& layout, const Bytes& rgba) {
  heif_init(nullptr);
  heif_image* image = nullptr;
  const heif_chroma chroma =
      layout.alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB;
  Check(heif_image_create(layout.width, layout.height, heif_colorspace_RGB, chroma, &image));
  Check(heif_image_add_plane(image, heif_channel_interleaved, layout.width, layout.height, 8));
  int stride = 0;
  std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
  const int channels = layout.alpha ? 4 : 3;
  for (int y = 0; y < layout.height; ++y) {
    for (int x = 0; x < layout.width; ++x) {
      std::memcpy(plane + y * stride + x * channels, rgba.data() + 4 * (y * layout.width + x),
                  channels);
    }
  }
  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  Check(heif_context_get_encoder_for_format(
      context, layout.avif ? heif_compression_AV1 : heif_compression_HEVC, &encoder));
  Check(heif_encoder_set_lossy_quality(encoder, layout.quality));
  if (layout.fast) {
    Check(layout.avif ? heif_encoder_set_parameter(encoder, "speed", "9")
                      : heif_encoder_set_parameter(encoder, "preset", "ultrafast"));
  }
  heif_encoding_options* options = heif_encoding_options_alloc();
  options->image_orientation = static_cast<heif_orientation>(layout.orientation);
  Check(heif_context_encode_image(context, image, encoder, options, nullptr));
  heif_encoding_options_free(options);
  heif_encoder_release(encoder);
  heif_image_release(image);
  Bytes file;
  heif_writer writer = {1, WriteToBytes};
  Check(heif_context_write(context, &writer, &file));
  heif_context_free(context);
  heif_deinit();
  RecordHeif(HeifRecordingsFolder(), layout, rgba, file);
  return file;
}

}  // namespace visage::testing
