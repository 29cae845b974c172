#include "placing/placing_messages.h"

#include <charconv>

namespace visage::placing {
namespace {

std::string TwoDecimals(float value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2).ptr;
  return std::string(text, end);
}

}  // namespace

std::string TooSmallText(int kindNumber) {
  return "图片太小：" + std::to_string(kindNumber) + " 号画框放大后铺满，取景比说明的紧";
}

std::string SoftText(int kindNumber, float scale) {
  return std::to_string(kindNumber) + " 号放大 " + TwoDecimals(scale) + " 倍，输出会发虚";
}

}  // namespace visage::placing
