#pragma once

#include <string>
#include <string_view>

#include "placing/face_lines.h"

namespace visage::placing {

inline constexpr std::string_view kNoFaceText = "未找到人脸";
inline constexpr std::string_view kUpsideDownText = "人脸是倒着的，请先把图片转正";
inline constexpr std::string_view kSidewaysText = "人脸是横着的，请先把图片转正";
inline constexpr std::string_view kCarefulText = "人脸是仔细寻找才找到的，请检查取景";
inline constexpr std::string_view kCarefulSearchText = "正在仔细寻找人脸…";
inline constexpr std::string_view kRoughText = "未载入人脸特征点模型，按人脸框估计位置，结果较粗略";

// Why a kind's frame was enlarged, by the picture's edges that end inside the
// framing (PictureEdge bits): "32 号：图片下边没到胸部，放大后铺满画框，取景比说明的紧".
std::string EnlargedText(int kindIndex, unsigned shortEdges);
// Why a picture has no face to place: none found, or the only one turned.
std::string_view NoFaceText(FaceTurn turned);
// "只找到 2 张人脸，没有第 3 张"
std::string FaceOutOfRangeText(int faceNumber, int faceCount);
// "32 号放大 1.73 倍，输出会发虚"
std::string SoftText(int kindNumber, float scale);

}  // namespace visage::placing
