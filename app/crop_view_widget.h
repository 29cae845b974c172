#pragma once

#include <QImage>
#include <QWidget>

namespace visage {

namespace raster {
class Bitmap;
}

// The crop frame: shows the last composed frame and repaints it on request.
// Mouse events pass through to the dialog, in the dialog's own coordinates.
class CropViewWidget : public QWidget {
 public:
  explicit CropViewWidget(QWidget* parent);

  void ShowFrame(const raster::Bitmap& frame);
  void ClearToWhite();
  const QImage& frame() const { return m_frame; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage m_frame;
};

}  // namespace visage
