// libpng reports errors by longjmp: every libpng call is made inside a phase
// function with its own setjmp, holding only plain data, so the jump skips no
// destructor. The output grows in a callback that catches what it throws.
#include "photos/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <new>

namespace visage {

// libpng keeps raw pointers to `error` and `bytes`, handed over in the constructor, so a State
// must stay at one address for as long as `png` lives.
struct PngEncoder::State {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // Rows libpng has accepted so far; it never passes `height`.
  std::uint32_t rows = 0;
  bool failed = false;
  std::string error;
  std::vector<std::uint8_t> bytes;
};

namespace {

// Must not return, as libpng cannot go on after an error. The jump lands in the setjmp of the
// phase running now, which then returns false. The message is cut to 159 characters and a
// terminator.
void OnError(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  char copy[160];
  std::snprintf(copy, sizeof copy, "%s", message);
  *error = copy;  // fits the space reserved up front: no allocation to throw
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void Append(png_structp png, png_bytep data, png_size_t length) {
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  bool grown = true;
  try {
    bytes->insert(bytes->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    grown = false;
  }
  // Raised after the catch block has ended: a longjmp out of the handler would skip the release of
  // the caught exception.
  if (!grown) png_error(png, "out of memory");
}

// Nothing is buffered here, yet the function is needed: given a null flush callback, libpng uses
// its own, which takes the io pointer for a FILE*.
void Flush(png_structp) {}

bool WriteHeader(png_structp png, png_infop info, std::uint32_t width, std::uint32_t height) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  return true;
}

bool WriteRow(png_structp png, const std::uint8_t* rgb) {
  // Set anew for each row, since the jump buffer left by an earlier phase points into a function
  // that has already returned.
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_row(png, rgb);
  return true;
}

bool WriteEnd(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_end(png, info);
  return true;
}

}  // namespace

PngEncoder::PngEncoder(std::uint32_t width, std::uint32_t height)
    : m_state(std::make_unique<State>()) {
  State& state = *m_state;
  state.width = width;
  state.height = height;
  // Reserved before libpng exists, because OnError may run as early as the create call.
  state.error.reserve(160);
  state.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state.error, OnError, OnWarning);
  state.info = state.png ? png_create_info_struct(state.png) : nullptr;
  if (!state.info) {
    state.failed = true;
    state.error = "out of memory";
    return;
  }
  png_set_write_fn(state.png, &state.bytes, Append, Flush);
  state.failed = !WriteHeader(state.png, state.info, width, height);
}

PngEncoder::~PngEncoder() {
  if (m_state->png) png_destroy_write_struct(&m_state->png, &m_state->info);
}

bool PngEncoder::AddRow(const std::uint8_t* rgb) {
  State& state = *m_state;
  if (state.failed) return false;
  // One row too many spoils the whole picture: with a height of 2, a third call sets `failed`, and
  // Finish then returns false as well.
  if (state.rows == state.height) {
    state.failed = true;
    state.error = "more rows than the picture has";
    return false;
  }
  state.failed = !WriteRow(state.png, rgb);
  if (!state.failed) ++state.rows;
  return !state.failed;
}

bool PngEncoder::Finish(std::vector<std::uint8_t>& png) {
  State& state = *m_state;
  // An earlier failure keeps its own message. Otherwise 2 rows of a 3-row picture give "only 2 of
  // 3 rows given", and libpng is not asked to end it.
  if (!state.failed && state.rows != state.height) {
    state.failed = true;
    state.error = "only " + std::to_string(state.rows) + " of " + std::to_string(state.height) +
                  " rows given";
  }
  if (state.failed || !WriteEnd(state.png, state.info)) {
    state.failed = true;
    return false;
  }
  // Reached only on success, so after a failure the caller's vector is as it was.
  png = std::move(state.bytes);
  return true;
}

const std::string& PngEncoder::error() const { return m_state->error; }

}  // namespace visage
