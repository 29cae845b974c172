/*
 * Holds the main dialog's layout as a table in dialog units, and the conversion that turns those
 * units into pixels for a given font.
 */
#include "app/dialog_template.h"

#include "dialog/control_ids.h"

namespace visage {

const std::vector<ControlTemplate>& DialogControls() {
  using K = ControlKind;
  // Built on the first call and kept for the program's life, so the returned reference stays
  // valid. Reordering rows changes the tab order.
  static const std::vector<ControlTemplate> kControls = {
      {IDC_SELECT_SOURCE, K::kPushButton, "选择头像文件", {306, 4, 53, 14}, true, false, ""},
      {IDC_SOURCE_PATH, K::kEdit, "", {24, 2, 273, 17}, true, true, "头像文件路径"},
      {IDC_CROP_VIEW, K::kCropView, "", {21, 60, 300, 202}, false, false, "画框"},
      {IDC_NEXT_STEP, K::kPushButton, "下一步", {377, 44, 61, 31}, true, false, ""},
      {IDC_SAVE, K::kPushButton, "保存", {377, 82, 62, 29}, true, false, ""},
      {IDC_RESOURCE_NUMBER, K::kEdit, "", {397, 149, 22, 14}, true, false, "头像资源编号"},
      {IDC_CONTINUE, K::kPushButton, "继续制作下一张", {377, 174, 61, 64}, true, false, ""},
      {-1, K::kStatic, "头像资源编号", {385, 132, 49, 8}, false, false, ""},
      {IDC_SENSITIVITY, K::kEdit, "", {383, 310, 48, 16}, false, true, "滚轮灵敏度"},
      {IDC_SENSITIVITY_DOWN, K::kPushButton, "滚轮灵敏-", {383, 277, 49, 24}, true, false, ""},
      {IDC_SENSITIVITY_UP, K::kPushButton, "滚轮灵敏+", {383, 334, 49, 24}, true, false, ""},
      {IDC_KIND_CAPTION, K::kEdit, "", {23, 23, 325, 21}, false, true, "画框说明"},
      {IDC_CREDIT_LINE, K::kEdit, "", {228, 417, 212, 14}, false, true, "底行"},
  };
  return kControls;
}

// Adding half the divisor rounds halves up: 53 * 6 / 4 is 79.5 and gives 80. This holds for values
// that are not negative, as in the table.
static int MulDiv(int a, int b, int c) { return (a * b + c / 2) / c; }

QRect DialogUnitsToPixels(const QRect& units, int baseX, int baseY) {
  const int left = MulDiv(units.x(), baseX, 4);
  const int top = MulDiv(units.y(), baseY, 8);
  // The far edges are converted, not the sizes, so controls that share an edge in units still
  // share it in pixels. With baseX 6, x 1 and width 1 give edges 2 and 3, one pixel wide, where
  // the width alone would round to 2.
  const int right = MulDiv(units.x() + units.width(), baseX, 4);
  const int bottom = MulDiv(units.y() + units.height(), baseY, 8);
  return QRect(left, top, right - left, bottom - top);
}

}  // namespace visage
