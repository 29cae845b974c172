/*
 * Looks up the gray mask of each kind in a resource table and keeps pointers to the pixels, not
 * copies, so the table's data must outlive the masks. Kinds are tried independently: a failure
 * leaves its entry null and the rest still load.
 */
#include "imaging/masks.h"

#include <algorithm>

namespace visage {

KindMasks g_masks{};

namespace {

void Report(std::FILE* out, int name, const char* text) {
  if (out != nullptr) std::fprintf(out, "%d %s\n", name, text);
}

const std::uint8_t* LoadMask(std::span<const MaskResource> table, int kindIndex, std::FILE* out) {
  const int name = kFirstMaskResource + kindIndex;
  const auto found = std::find_if(table.begin(), table.end(),
                                  [name](const MaskResource& r) { return r.name == name; });
  if (found == table.end()) {
    Report(out, name, "can not find");
    return nullptr;
  }
  if (found->data == nullptr) {
    Report(out, name, "LoadResource err");
    return nullptr;
  }
  // Kind index 4 is 64 x 64 and needs 12288 bytes; a longer resource passes.
  if (found->size < MaskPixelBytes(kindIndex)) {
    Report(out, name, "LockResource err");
    return nullptr;
  }
  return found->data;
}

}  // namespace

KindMasks FindMasks(std::span<const MaskResource> table, std::FILE* out) {
  KindMasks masks{};
  for (int i = 0; i < kKindCount; ++i) masks[i] = LoadMask(table, i, out);
  return masks;
}

void LoadMasks(std::span<const MaskResource> table, std::FILE* out) {
  g_masks = FindMasks(table, out);
}

}  // namespace visage
