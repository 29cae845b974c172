#include "app/crop_view_widget.h"

#include <QPainter>
#include <cstring>

#include "imaging/trace_marks.h"
#include "raster/bitmap.h"

namespace visage {

CropViewWidget::CropViewWidget(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Out of the tab chain, as a static control is; the dialog still gives it
  // the focus while placing.
  setFocusPolicy(Qt::NoFocus);
}

void CropViewWidget::ShowFrame(const raster::Bitmap& frame) {
  // ARGB32 is blue, green, red, alpha in memory on little-endian machines,
  // the bitmap's own layout.
  if (m_frame.width() != frame.width() || m_frame.height() != frame.height())
    m_frame = QImage(frame.width(), frame.height(), QImage::Format_ARGB32);
  for (int y = 0; y < frame.height(); ++y)
    std::memcpy(m_frame.scanLine(y), frame.pixels() + y * frame.stride(), frame.stride());
  repaint();
}

void CropViewWidget::ClearToWhite() {
  if (m_frame.size() != size()) m_frame = QImage(size(), QImage::Format_ARGB32);
  m_frame.fill(Qt::white);
  repaint();
}

void CropViewWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  if (!m_frame.isNull()) painter.drawImage(0, 0, m_frame);
  TraceMark("crop view: painted");
}

}  // namespace visage
