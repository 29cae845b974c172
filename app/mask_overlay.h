#pragma once

#include <QImage>
#include <QWidget>
#include <array>

namespace visage {

// Drawn over the crop frame when "显示蒙版" is on: shades where the kind's
// mask fades the picture out, outlines where the fading begins, and marks
// the part of the frame the picture leaves uncovered, black for the kinds
// that keep it opaque black and hatched for those that make it transparent.
class MaskOverlay : public QWidget {
 public:
  explicit MaskOverlay(QWidget* cropView);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const QImage& MaskShade(int kindIndex);

  std::array<QImage, 5> m_shades;
};

}  // namespace visage
