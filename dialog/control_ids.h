#pragma once

namespace visage {

// Controls of the main dialog, with the identifiers of its template.
inline constexpr int IDC_SELECT_SOURCE = 1000;
inline constexpr int IDC_SOURCE_PATH = 1001;
inline constexpr int IDC_CROP_VIEW = 1002;
inline constexpr int IDC_NEXT_STEP = 1003;
inline constexpr int IDC_SAVE = 1004;
inline constexpr int IDC_RESOURCE_NUMBER = 1005;
inline constexpr int IDC_CONTINUE = 1006;
inline constexpr int IDC_SENSITIVITY = 1007;
inline constexpr int IDC_SENSITIVITY_DOWN = 1008;
inline constexpr int IDC_SENSITIVITY_UP = 1009;
inline constexpr int IDC_KIND_CAPTION = 1010;
inline constexpr int IDC_CREDIT_LINE = 1011;

// Key-state flag of a mouse message: the left button is down.
inline constexpr unsigned MK_LBUTTON = 0x0001;

}  // namespace visage
