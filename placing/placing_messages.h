#pragma once

#include <string>
#include <string_view>

namespace visage::placing {

inline constexpr std::string_view kNoFaceText = "未找到人脸";
inline constexpr std::string_view kRoughText = "未载入人脸特征点模型，按人脸框估计位置，结果较粗略";

// "图片太小：32 号画框放大后铺满，取景比说明的紧"
std::string TooSmallText(int kindNumber);
// "32 号放大 1.73 倍，输出会发虚"
std::string SoftText(int kindNumber, float scale);

}  // namespace visage::placing
