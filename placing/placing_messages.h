#pragma once

#include <string>
#include <string_view>

namespace visage::placing {

inline constexpr std::string_view kNoFaceText = "未找到人脸";
inline constexpr std::string_view kRoughText = "未载入人脸特征点模型，按人脸框估计位置，结果较粗略";

// Why a kind's frame was enlarged, by the picture's edges that end inside the
// framing (PictureEdge bits): "32 号：图片下边没到胸部，放大后铺满画框，取景比说明的紧".
std::string EnlargedText(int kindIndex, unsigned shortEdges);
// "只找到 2 张人脸，没有第 3 张"
std::string FaceOutOfRangeText(int faceNumber, int faceCount);
// "32 号放大 1.73 倍，输出会发虚"
std::string SoftText(int kindNumber, float scale);

}  // namespace visage::placing
