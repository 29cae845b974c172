/*
 * Turns a portrait's recipe into JSON and back. Writing goes from WriteRecipe through RecipeText
 * to a file replaced as a whole; reading goes from ReadRecipe, which vets the file, to
 * ParseRecipe, which vets the content. The source path is written relative to the recipe's folder
 * and resolved against that folder again on reading. Once a recipe is read, SourceGoneMessage can
 * check that its source is there, and SourceSizeMismatch needs the size of the decoded picture.
 */
#include "portrait/recipe.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <span>
#include <system_error>

#include "imaging/file_io.h"
#include "imaging/replace_file.h"
#include "imaging/temporary_files.h"
#include "portrait/portrait_kinds.h"
#include "portrait/source_path.h"

namespace visage {
namespace {

using Json = nlohmann::ordered_json;

// 1048576 bytes; a file of exactly this size is still accepted.
constexpr std::uintmax_t kMaxRecipeBytes = 1 << 20;

// The float's shortest text as a JSON number: integral values as integers,
// others as the double nearest that text, which prints as the same digits.
Json ScaleNumber(float scale) {
  // Going through the text keeps the JSON short: 1.03f cast straight to double would print as
  // 1.0299999713897705, while its text "1.03" gives the double that prints as 1.03.
  const std::string text = ScaleText(scale);
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  if (static_cast<float>(value) != scale) value = scale;  // never lose the float
  // Whole values become integers, so 2.0f is written as 2. The bound lies below 2^53, where the
  // conversion to a 64-bit integer is exact.
  if (value == std::floor(value) && std::fabs(value) < 9.0e15)
    return static_cast<std::int64_t>(value);
  return value;
}

// Leaves `out` untouched unless it returns true. A number written as 3.0 is a float to the JSON
// library and is refused, as is 2147483648, one past the 32-bit range.
bool ReadInt32(const Json& object, const char* key, std::int32_t& out) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) return false;
  const std::int64_t value = it->get<std::int64_t>();
  if (value < INT32_MIN || value > INT32_MAX) return false;
  out = static_cast<std::int32_t>(value);
  return true;
}

bool ReadScale(const Json& object, float& out) {
  const auto it = object.find("scale");
  if (it == object.end() || !it->is_number()) return false;
  // The checks come after narrowing to float, since a positive double such as 1e-50 becomes 0
  // there and must be refused as a scale.
  const float scale = static_cast<float>(it->get<double>());
  if (!std::isfinite(scale) || scale <= 0.0f) return false;
  out = scale;
  return true;
}

// The reason the placements cannot be read, or empty.
std::string ReadPlacements(const Json& root, Recipe& recipe) {
  // The array must hold exactly one entry for each kind; the size check also keeps the indexing
  // below in bounds.
  const auto it = root.find("placements");
  if (it == root.end() || !it->is_array() || it->size() != kKindCount)
    return "“placements”应为 5 个摆放";
  for (int i = 0; i < kKindCount; ++i) {
    const Json& entry = (*it)[i];
    std::int32_t kind = 0;
    Placement& p = recipe.placements[i];
    // Entries must stand in kind order: index 0 has to say 32 and index 4 has to say 36, so a
    // duplicate or swapped kind is refused. Fields are read straight into the recipe, which may be
    // half filled on failure; ParseRecipe then discards it.
    if (!entry.is_object() || !ReadInt32(entry, "kind", kind) || kind != kFirstKindNumber + i ||
        !ReadInt32(entry, "x", p.x) || !ReadInt32(entry, "y", p.y) || !ReadScale(entry, p.scale))
      return "第 " + std::to_string(i + 1) + " 个摆放（" + std::to_string(kFirstKindNumber + i) +
             " 号）不完整或有误";
  }
  return {};
}

}  // namespace

std::string RecipeFileName(std::int32_t number) {
  char name[32];
  // Five digits is a minimum: 7 gives "00007.json" and 123456 gives "123456.json".
  std::snprintf(name, sizeof name, "%.5d.json", number);
  return name;
}

std::string ScaleText(float scale) {
  char text[32];
  // to_chars writes no terminating zero, so the string is built from the end pointer it returns.
  const auto result = std::to_chars(text, text + sizeof text, scale);
  return std::string(text, result.ptr);
}

// The JSON type keeps insertion order, so the order of these assignments is the order of keys in
// the file.
std::string RecipeText(const Recipe& recipe, const std::filesystem::path& recipeFolder) {
  Json root;
  root["format"] = kRecipeFormat;
  root["version"] = kRecipeVersion;
  root["source"] = SourceTextFrom(recipeFolder, recipe.source);
  root["sourceWidth"] = recipe.sourceWidth;
  root["sourceHeight"] = recipe.sourceHeight;
  root["number"] = recipe.number;
  Json placements = Json::array();
  for (int i = 0; i < kKindCount; ++i) {
    const Placement& p = recipe.placements[i];
    Json entry;
    entry["kind"] = kFirstKindNumber + i;
    entry["x"] = p.x;
    entry["y"] = p.y;
    entry["scale"] = ScaleNumber(p.scale);
    placements.push_back(std::move(entry));
  }
  root["placements"] = std::move(placements);
  // A path that is not UTF-8 cannot stand in JSON as it is; its bad bytes
  // are replaced, and the recipe then reports the source as gone.
  return root.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::optional<Failure> WriteRecipe(const Recipe& recipe, const std::filesystem::path& file) {
  std::error_code folderError;
  // The error is not examined: the result reported to the caller is that of ReplaceFile.
  std::filesystem::create_directories(file.parent_path(), folderError);
  RemoveStaleTemporaries(file.parent_path());  // what killed writers left here
  const std::string text = RecipeText(recipe, file.parent_path());
  // The span only views `text`, which has to stay alive until ReplaceFile returns.
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                            text.size());
  const std::array<std::span<const std::uint8_t>, 1> parts = {bytes};
  Failure writeError;
  if (ReplaceFile(file, parts, &writeError)) return std::nullopt;
  return Failure{file.string(), writeError.reason};
}

// Checks run from the general to the particular, so that foreign JSON is reported as no recipe
// before any field is called missing. Each failure sets `reason` and returns nothing.
std::optional<Recipe> ParseRecipe(const std::string& text, const std::filesystem::path& folder,
                                  std::string& reason) {
  // With exceptions off, broken text yields a discarded value, which is tested next.
  const Json root = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded() || !root.is_object()) {
    reason = "不是有效的 JSON";
    return std::nullopt;
  }
  const auto format = root.find("format");
  if (format == root.end() || !format->is_string() || *format != kRecipeFormat) {
    reason = "不是 Visage 配方";
    return std::nullopt;
  }
  std::int32_t version = 0;
  if (!ReadInt32(root, "version", version) || version != kRecipeVersion) {
    reason = "配方版本不受支持";
    return std::nullopt;
  }
  Recipe recipe;
  const auto source = root.find("source");
  if (source == root.end() || !source->is_string() || source->get<std::string>().empty()) {
    reason = "缺少源图片路径";
    return std::nullopt;
  }
  ResolvedSource resolved = ResolveSource(folder, source->get<std::string>());
  if (!resolved.error.empty()) {
    reason = resolved.error;
    return std::nullopt;
  }
  recipe.source = std::move(resolved.path);
  if (!ReadInt32(root, "sourceWidth", recipe.sourceWidth) ||
      !ReadInt32(root, "sourceHeight", recipe.sourceHeight) ||
      !ReadInt32(root, "number", recipe.number)) {
    reason = "缺少源图片尺寸或头像资源编号";
    return std::nullopt;
  }
  // On success this also clears whatever the caller had in `reason`.
  reason = ReadPlacements(root, recipe);
  if (!reason.empty()) return std::nullopt;
  return recipe;
}

// Refusals are ordered so that the file is opened only after its type and size have passed.
// `error` is written only on failure.
std::optional<Recipe> ReadRecipe(const std::filesystem::path& file, std::string& error) {
  const std::string name = "配方文件“" + file.string() + "”";
  // Only a regular file is read: a pipe or a device would wait or never end.
  if (const std::string refusal = ReadRefusalReason(file); !refusal.empty()) {
    error = "无法读取" + name + "：" + refusal;
    return std::nullopt;
  }
  std::error_code sizeError;
  const std::uintmax_t size = std::filesystem::file_size(file, sizeError);
  if (sizeError) {
    error = "无法读取" + name + "：" + SystemReason(sizeError);
    return std::nullopt;
  }
  if (size > kMaxRecipeBytes) {
    error = name + "过大，不是 Visage 配方";
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(in), {}};
  // Buffer iterators leave the stream's flags alone, so this catches a file that did not open: it
  // has the fail bit without the end-of-file bit.
  if (!in && !in.eof()) {
    error = "无法读取" + name;
    return std::nullopt;
  }
  std::string reason;
  std::error_code absoluteError;
  // Made absolute first, because a bare "00007.json" has an empty parent path; this way the parent
  // is the current folder.
  const std::filesystem::path folder = std::filesystem::absolute(file, absoluteError).parent_path();
  auto recipe = ParseRecipe(text, folder, reason);
  if (!recipe) error = name + "有误：" + reason;
  return recipe;
}

std::string SourceGoneMessage(const Recipe& recipe, const std::filesystem::path& recipeFile) {
  std::error_code error;
  // A status error counts as gone too, as does a folder at that path.
  if (std::filesystem::is_regular_file(recipe.source, error)) return {};
  return "配方文件“" + recipeFile.string() + "”的源图片“" + recipe.source.string() + "”已不存在。";
}

std::string SourceSizeMismatch(const Recipe& recipe, const std::filesystem::path& recipeFile,
                               int width, int height) {
  // Both sides must match exactly, so a picture turned from 400 × 600 to 600 × 400 is reported.
  if (width == recipe.sourceWidth && height == recipe.sourceHeight) return {};
  return "配方文件“" + recipeFile.string() + "”的源图片“" + recipe.source.string() +
         "”尺寸已改变：配方记录为 " + std::to_string(recipe.sourceWidth) + " × " +
         std::to_string(recipe.sourceHeight) + "，现在为 " + std::to_string(width) + " × " +
         std::to_string(height) + "。";
}

}  // namespace visage
