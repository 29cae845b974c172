#pragma once

#include <QRect>
#include <QString>
#include <vector>

namespace visage {

enum class ControlKind { kPushButton, kEdit, kStatic, kCropView };

// One control of the main dialog's template, in dialog units.
struct ControlTemplate {
  int id;  // IDC_ value, or -1 for the label
  ControlKind kind;
  const char* text;
  QRect units;
  bool tabStop;
  bool readOnly;
  const char* name;  // accessible name, for screen readers and tests; empty: the text
};

inline constexpr int kDialogWidthUnits = 447;
inline constexpr int kDialogHeightUnits = 438;
inline constexpr const char* kDialogCaption = "KoruHoshiro头像制作辅助工具 for PK   v1.3";

// The controls in template order, which is also the tab order.
const std::vector<ControlTemplate>& DialogControls();

// The usual conversion from dialog units to pixels: x * baseX / 4 and
// y * baseY / 8, rounded, with the dialog font's average character width and
// height as the base units.
QRect DialogUnitsToPixels(const QRect& units, int baseX, int baseY);

}  // namespace visage
