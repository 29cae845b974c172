#include "app/kind_tile.h"

#include <QMouseEvent>
#include <QPainter>

#include "editing/portrait_kinds.h"

namespace visage {
namespace {

constexpr int kMargin = 6;
constexpr int kTextHeight = 36;

QSize OutputSize(int kindIndex) {
  const PortraitKind& kind = StandardKinds()[kindIndex];
  return {kind.outWidth, kind.outHeight};
}

}  // namespace

void PaintCheckerboard(QPainter& painter, const QRect& rect) {
  constexpr int kSquare = 8;
  painter.save();
  painter.setClipRect(rect);
  for (int y = rect.top(); y <= rect.bottom(); y += kSquare)
    for (int x = rect.left(); x <= rect.right(); x += kSquare) {
      const bool dark = ((x - rect.left()) / kSquare + (y - rect.top()) / kSquare) % 2;
      painter.fillRect(x, y, kSquare, kSquare, dark ? QColor(204, 204, 204) : Qt::white);
    }
  painter.restore();
}

KindTile::KindTile(int kindIndex, QWidget* parent) : QWidget(parent), m_kindIndex(kindIndex) {
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Kinds 35 and 36 are small enough to judge only enlarged.
bool KindTile::Enlarged() const { return OutputSize(m_kindIndex).width() <= 128; }

QRect KindTile::PictureRect() const {
  return QRect(QPoint(kMargin, kMargin + kTextHeight), OutputSize(m_kindIndex));
}

QSize KindTile::sizeHint() const {
  const QSize out = OutputSize(m_kindIndex);
  const int width = Enlarged() ? out.width() * 3 + kMargin : out.width();
  const int height = Enlarged() ? out.height() * 2 : out.height();
  return {std::max(width, 150) + 2 * kMargin, height + kTextHeight + 2 * kMargin};
}

void KindTile::SetPicture(const QImage& picture) {
  m_picture = picture;
  update();
}

void KindTile::SetPlacementText(const QString& text) {
  if (text == m_text) return;
  m_text = text;
  update();
}

void KindTile::SetCurrent(bool current) {
  if (current == m_current) return;
  m_current = current;
  update();
}

void KindTile::SetReachable(bool reachable) {
  m_reachable = reachable;
  setCursor(reachable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void KindTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (m_current) {
    painter.fillRect(rect(), QColor(255, 236, 179));
    painter.setPen(QPen(QColor(230, 120, 0), 3));
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
  }
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(QRect(kMargin, kMargin, width() - 2 * kMargin, kTextHeight),
                   Qt::AlignLeft | Qt::AlignTop, m_text);
  const QRect at = PictureRect();
  PaintCheckerboard(painter, at);
  if (!m_picture.isNull()) painter.drawImage(at.topLeft(), m_picture);
  if (Enlarged()) {
    const QRect big(at.right() + 1 + kMargin, at.top(), at.width() * 2, at.height() * 2);
    PaintCheckerboard(painter, big);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (!m_picture.isNull()) painter.drawImage(big, m_picture);
  }
}

void KindTile::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && onClicked) onClicked(m_kindIndex);
  QWidget::mousePressEvent(event);
}

}  // namespace visage
