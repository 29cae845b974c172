#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace visage {

// Encodes an 8-bit RGB PNG into memory a row at a time, so a tall picture
// need never be whole in memory: only its compressed bytes are.
class PngEncoder {
 public:
  // A picture of width x height pixels (both positive and at most 2^31 - 1).
  PngEncoder(std::uint32_t width, std::uint32_t height);
  ~PngEncoder();
  PngEncoder(const PngEncoder&) = delete;
  PngEncoder& operator=(const PngEncoder&) = delete;

  // Adds the next row: `width` pixels, 3 bytes each (red, green, blue). False
  // once anything failed (see error()), or when all rows are in already.
  bool AddRow(const std::uint8_t* rgb);
  // Ends the picture once every row is in; `png` gets the file's bytes.
  bool Finish(std::vector<std::uint8_t>& png);
  // Why encoding failed; empty while it has not.
  const std::string& error() const;

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace visage
