/*
 * Builds the Chinese texts shown to the user about a placement or a missing face. The functions
 * keep no state; they join fixed phrases with numbers and with the wording of the framing rules.
 */
#include "placing/placing_messages.h"

#include <charconv>

#include "placing/frame_cover.h"
#include "placing/framing_rules.h"

namespace visage::placing {
namespace {

// std::to_chars ignores the locale, so the decimal mark is a point everywhere.
std::string TwoDecimals(float value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2).ptr;
  return std::string(text, end);
}

}  // namespace

// `kindIndex` counts from 0 into kFramingRules; the number printed is the rule's own kindNumber.
std::string EnlargedText(int kindIndex, unsigned shortEdges) {
  const FramingRule& rule = kFramingRules[kindIndex];
  std::string why;
  const auto add = [&why](const std::string& part) { why += (why.empty() ? "" : "、") + part; };
  if (shortEdges & kTopEdge) add(std::string("上边没到") + rule.topLine);
  if (shortEdges & kBottomEdge) add(std::string("下边没到") + rule.bottomLine);
  if (shortEdges & kLeftEdge) add("左边不够宽");
  if (shortEdges & kRightEdge) add("右边不够宽");
  // Reached when no edge bit is set, so the sentence still has a reason.
  if (why.empty()) why = "不够大";
  return std::to_string(rule.kindNumber) + " 号：图片" + why + "，放大后铺满画框，取景比说明的紧";
}

std::string_view NoFaceText(FaceTurn turned) {
  switch (turned) {
    case FaceTurn::kUpsideDown:
      return kUpsideDownText;
    case FaceTurn::kSideways:
      return kSidewaysText;
    case FaceTurn::kUpright:
      break;
  }
  // Upright means no turned face was seen, so the plain text serves.
  return kNoFaceText;
}

std::string FaceOutOfRangeText(int faceNumber, int faceCount) {
  if (faceCount == 0) return std::string(kNoFaceText);
  return "只找到 " + std::to_string(faceCount) + " 张人脸，没有第 " + std::to_string(faceNumber) +
         " 张";
}

std::string SoftText(int kindNumber, float scale) {
  return std::to_string(kindNumber) + " 号放大 " + TwoDecimals(scale) + " 倍，输出会发虚";
}

}  // namespace visage::placing
