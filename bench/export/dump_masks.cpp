// Writes the five built-in masks as PPM pictures, for tools that compose the
// same portraits as a comparison:  bench_dump_masks OUT_FOLDER
#include <cstdio>
#include <string>

#include "imaging/masks.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT_FOLDER\n", argv[0]);
    return 2;
  }
  const int sizes[visage::kKindCount][2] = {
      {256, 256}, {512, 1024}, {256, 128}, {128, 128}, {64, 64}};
  int index = 0;
  for (const visage::MaskResource& mask : visage::BuiltInMaskResources()) {
    const int w = sizes[index][0], h = sizes[index][1];
    const std::string path = std::string(argv[1]) + "/mask_" + std::to_string(32 + index) + ".ppm";
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return 1;
    std::fprintf(out, "P6\n%d %d\n255\n", w, h);
    std::fwrite(mask.data, 1, static_cast<std::size_t>(3) * w * h,
                out);  // three equal bytes a pixel
    std::fclose(out);
    ++index;
  }
  return 0;
}
