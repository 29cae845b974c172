// libjpeg reports errors through error_exit, which must not return: ours
// longjmps. Every libjpeg call is made inside one of the phase functions
// below, each with its own setjmp; a phase and the callbacks libjpeg calls
// hold only plain data, so the jump skips no destructor. The images are
// allocated between phases, by the caller.
#include <cstdio>
// clang-format off: jpeglib.h needs <cstdio> before it
#include <jerror.h>
#include <jpeglib.h>
// clang-format on

#include <algorithm>
#include <csetjmp>
#include <string>

#include "imaging/byte_buffer.h"
#include "photos/exif_orientation.h"
#include "photos/photo_decoders.h"

namespace visage {
namespace {

// Progressive pictures keep all their coefficients while the scans come in;
// beyond this much working memory a picture is refused as too large.
constexpr long kMaxWorkingMemory = 1L << 30;
// Each scan of a progressive picture revisits the whole picture; real ones
// have about ten.
constexpr int kMaxScans = 1000;
constexpr int kRowsPerRead = 16;

struct JpegErrors {
  jpeg_error_mgr manager;  // first, so libjpeg's pointer to it is one to us
  std::jmp_buf jump;
  int code;
  bool truncated;
  bool tooManyScans;
  char message[JMSG_LENGTH_MAX];
};

JpegErrors& ErrorsOf(j_common_ptr info) { return *reinterpret_cast<JpegErrors*>(info->err); }

[[noreturn]] void Jump(j_common_ptr info) {
  JpegErrors& errors = ErrorsOf(info);
  errors.code = info->err->msg_code;
  (*info->err->format_message)(info, errors.message);
  std::longjmp(errors.jump, 1);
}

void OnErrorExit(j_common_ptr info) { Jump(info); }

// Warnings that mean part of the picture is missing or garbled refuse the
// file; harmless ones (extra bytes between markers, unknown versions) pass.
void OnMessage(j_common_ptr info, int level) {
  if (level >= 0) return;
  switch (info->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
      ErrorsOf(info).truncated = true;
      Jump(info);
    case JWRN_MUST_RESYNC:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_NOT_SEQUENTIAL:
      Jump(info);
    default:
      return;
  }
}

void OnProgress(j_common_ptr info) {
  if (!info->is_decompressor) return;
  if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number <= kMaxScans) return;
  ErrorsOf(info).tooManyScans = true;
  Jump(info);
}

struct JpegHeader {
  JDIMENSION width;
  JDIMENSION height;
  J_COLOR_SPACE colorSpace;
  int components;
  int orientation;
};

int OrientationOf(j_decompress_ptr info) {
  for (jpeg_saved_marker_ptr m = info->marker_list; m != nullptr; m = m->next) {
    if (m->marker != JPEG_APP0 + 1) continue;
    const int orientation = ReadExifOrientation({m->data, m->data_length});
    if (orientation != 1) return orientation;
  }
  return 1;
}

// libjpeg's source of compressed bytes: the input, read a window at a time.
struct JpegSource {
  jpeg_source_mgr manager;  // first, so libjpeg's pointer to it is one to us
  PhotoInput* input;
  std::uint8_t* window;
};

constexpr std::size_t kSourceWindowBytes = std::size_t{64} << 10;
// What a source that ran dry hands over, as libjpeg's own sources do: the
// warning (which refuses the file as cut short) and an end-of-image marker.
constexpr JOCTET kEndOfImage[] = {0xFF, JPEG_EOI};

JpegSource& SourceOf(j_decompress_ptr info) { return *reinterpret_cast<JpegSource*>(info->src); }

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr info) {
  JpegSource& source = SourceOf(info);
  const std::size_t got = source.input->Read(source.window, kSourceWindowBytes);
  if (got == 0) {
    WARNMS(info, JWRN_JPEG_EOF);
    source.manager.next_input_byte = kEndOfImage;
    source.manager.bytes_in_buffer = sizeof kEndOfImage;
    return TRUE;
  }
  source.manager.next_input_byte = source.window;
  source.manager.bytes_in_buffer = got;
  return TRUE;
}

// Skipped bytes beyond the window are never read: the input moves past them.
void SkipInputData(j_decompress_ptr info, long count) {
  if (count <= 0) return;
  jpeg_source_mgr& manager = SourceOf(info).manager;
  const auto bytes = static_cast<std::size_t>(count);
  if (bytes <= manager.bytes_in_buffer) {
    manager.next_input_byte += bytes;
    manager.bytes_in_buffer -= bytes;
    return;
  }
  PhotoInput& input = *SourceOf(info).input;
  input.Seek(input.position() + (bytes - manager.bytes_in_buffer));
  manager.bytes_in_buffer = 0;
}

void UseSource(jpeg_decompress_struct& info, JpegSource& source) {
  source.manager.init_source = InitSource;
  source.manager.fill_input_buffer = FillInputBuffer;
  source.manager.skip_input_data = SkipInputData;
  source.manager.resync_to_restart = jpeg_resync_to_restart;
  source.manager.term_source = TermSource;
  source.manager.bytes_in_buffer = 0;
  source.manager.next_input_byte = nullptr;
  info.src = &source.manager;
}

bool ReadHeader(jpeg_decompress_struct& info, JpegErrors& errors, jpeg_progress_mgr& progress,
                JpegSource& source, JpegHeader& header) {
  if (setjmp(errors.jump)) return false;
  jpeg_create_decompress(&info);
  info.mem->max_memory_to_use = kMaxWorkingMemory;
  info.progress = &progress;
  UseSource(info, source);
  jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&info, TRUE);
  header = {info.image_width, info.image_height, info.jpeg_color_space, info.num_components,
            OrientationOf(&info)};
  return true;
}

bool IsCmyk(J_COLOR_SPACE space) { return space == JCS_CMYK || space == JCS_YCCK; }

// Naive CMYK to BGRA in place, without a colour profile. Adobe's writers
// store the four inks inverted, and say so with their marker.
void CmykToBgra(std::uint8_t* pixels, JDIMENSION count, bool inverted) {
  for (JDIMENSION i = 0; i < count; ++i, pixels += 4) {
    int left[4];  // 255 minus the ink: what each ink lets through
    for (int c = 0; c < 4; ++c) left[c] = inverted ? pixels[c] : 255 - pixels[c];
    const auto channel = [&](int c) {
      return static_cast<std::uint8_t>((left[c] * left[3] + 127) / 255);
    };
    const std::uint8_t red = channel(0), green = channel(1), blue = channel(2);
    pixels[0] = blue;
    pixels[1] = green;
    pixels[2] = red;
    pixels[3] = 255;
  }
}

// Reads the pixels: straight into the picture's rows when it is stored as it
// is shown and needs no conversion, else row by row through `scratch`.
bool ReadPixels(jpeg_decompress_struct& info, JpegErrors& errors, const JpegHeader& header,
                PhotoImage& image, std::uint8_t* scratch) {
  if (setjmp(errors.jump)) return false;
  const bool cmyk = IsCmyk(header.colorSpace);
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  if (info.output_width != header.width || info.output_height != header.height ||
      info.output_components != 4) {
    ERREXIT(&info, JERR_CONVERSION_NOTIMPL);
  }
  const bool direct = scratch == nullptr;
  while (info.output_scanline < info.output_height) {
    const JDIMENSION row = info.output_scanline;
    JSAMPROW rows[kRowsPerRead];
    const JDIMENSION wanted =
        direct ? std::min<JDIMENSION>(kRowsPerRead, info.output_height - row) : 1;
    for (JDIMENSION i = 0; i < wanted; ++i) rows[i] = direct ? image.Row(row + i) : scratch;
    const JDIMENSION got = jpeg_read_scanlines(&info, rows, wanted);
    if (got == 0) ERREXIT(&info, JERR_INPUT_EOF);
    if (direct) continue;
    if (cmyk) CmykToBgra(scratch, info.output_width, info.saw_Adobe_marker);
    image.PlaceRow(row, scratch);
  }
  return true;
}

PhotoOutcome Failure(const JpegErrors& errors) {
  if (errors.truncated) return Refusal(PhotoLoadResult::kDamaged, kTruncatedReason);
  if (errors.tooManyScans) {
    return Refusal(PhotoLoadResult::kDamaged, "渐进式扫描超过" + std::to_string(kMaxScans) + "次");
  }
  switch (errors.code) {
    case JERR_BAD_PRECISION:
      return Refusal(PhotoLoadResult::kUnsupported, "只支持8位精度的JPEG");
    case JERR_SOF_UNSUPPORTED:
    case JERR_NOT_COMPILED:
    case JERR_ARITH_NOTIMPL:
      return Refusal(PhotoLoadResult::kUnsupported,
                     std::string("不支持的JPEG编码方式（") + errors.message + "）");
    case JERR_CONVERSION_NOTIMPL:
    case JERR_BAD_J_COLORSPACE:
      return Refusal(PhotoLoadResult::kUnsupported, "不支持的颜色空间");
    case JERR_NO_BACKING_STORE:
    case JERR_OUT_OF_MEMORY:
      return Refusal(PhotoLoadResult::kTooLarge, kNoMemoryReason);
    default:
      return Refusal(PhotoLoadResult::kDamaged, std::string("数据有误：") + errors.message);
  }
}

// Between the phases: the checks made on the header before anything of the
// picture's size is allocated, then the allocation.
PhotoOutcome Prepare(const JpegHeader& header, PhotoImage& image, ByteBuffer& scratch) {
  const bool known = header.colorSpace == JCS_GRAYSCALE || header.colorSpace == JCS_YCbCr ||
                     header.colorSpace == JCS_RGB || IsCmyk(header.colorSpace);
  if (!known) {
    return Refusal(PhotoLoadResult::kUnsupported,
                   "不支持的颜色空间（" + std::to_string(header.components) + "个分量）");
  }
  if (!PhotoImage::Fits(header.width, header.height)) {
    return TooLargeRefusal(header.width, header.height);
  }
  if (!image.Allocate(header.width, header.height, header.orientation)) {
    return Refusal(PhotoLoadResult::kTooLarge, kNoMemoryReason);
  }
  if (header.orientation != 1 || IsCmyk(header.colorSpace)) {
    scratch = ByteBuffer::Allocate(std::size_t{4} * header.width);
    if (scratch.empty()) return Refusal(PhotoLoadResult::kTooLarge, kNoMemoryReason);
  }
  return {};
}

}  // namespace

PhotoDecode DecodeJpeg(PhotoInput& input, PhotoImage& image) {
  PhotoDecode decode;
  ByteBuffer window = ByteBuffer::Allocate(kSourceWindowBytes);
  if (window.empty()) {
    decode.outcome = Refusal(PhotoLoadResult::kTooLarge, kNoMemoryReason);
    return decode;
  }
  JpegSource source{{}, &input, window.data()};
  JpegErrors errors{};
  jpeg_decompress_struct info{};
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = OnErrorExit;
  errors.manager.emit_message = OnMessage;
  jpeg_progress_mgr progress{};
  progress.progress_monitor = OnProgress;

  JpegHeader header{};
  ByteBuffer scratch;
  if (!ReadHeader(info, errors, progress, source, header)) {
    decode.outcome = Failure(errors);
  } else {
    decode.outcome = Prepare(header, image, scratch);
    if (decode.outcome.result == PhotoLoadResult::kLoaded &&
        !ReadPixels(info, errors, header, image, scratch.empty() ? nullptr : scratch.data())) {
      decode.outcome = Failure(errors);
    }
  }
  jpeg_destroy_decompress(&info);
  return decode;
}

}  // namespace visage
