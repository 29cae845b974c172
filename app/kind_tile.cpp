/*
 * Paints one portrait kind as a tile: its placement text, its picture over a checkerboard and, if
 * asked, a second copy at twice the shown size. The setters only store state and schedule a
 * repaint, and paintEvent derives the whole layout from that state. Clicks go to onClicked with
 * the kind's index.
 */
#include "app/kind_tile.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/preview_layout.h"
#include "portrait/portrait_kinds.h"

namespace visage {

void PaintCheckerboard(QPainter& painter, const QRect& rect) {
  constexpr int kSquare = 8;
  painter.save();
  // Squares at the right and bottom edges may overrun: a width of 20 starts squares at 0, 8 and
  // 16, the last reaching 24. The clip cuts them off, and restore lifts it again.
  painter.setClipRect(rect);
  for (int y = rect.top(); y <= rect.bottom(); y += kSquare)
    for (int x = rect.left(); x <= rect.right(); x += kSquare) {
      // Counted from the rectangle's own corner, so the first square is white wherever the tile
      // stands; offset (8, 0) gives 1 and is dark, (8, 8) gives 2 and is white.
      const bool dark = ((x - rect.left()) / kSquare + (y - rect.top()) / kSquare) % 2;
      painter.fillRect(x, y, kSquare, kSquare, dark ? QColor(204, 204, 204) : Qt::white);
    }
  painter.restore();
}

KindTile::KindTile(int kindIndex, QWidget* parent)
    : QWidget(parent), m_kindIndex(kindIndex), m_shown(KindPictureSize(kindIndex)) {
  setFocusPolicy(Qt::NoFocus);
  setAccessibleName(QStringLiteral("%1 号").arg(kFirstKindNumber + kindIndex));
}

void KindTile::SetDisplay(QSize picture, bool enlarged, int labelHeight) {
  m_shown = picture;
  m_enlarged = enlarged;
  m_labelHeight = labelHeight;
  update();
}

QRect KindTile::PictureRect() const {
  return QRect(QPoint(kTileMargin, kTileMargin + m_labelHeight), m_shown);
}

void KindTile::SetPicture(const QImage& picture) {
  m_picture = picture;
  update();
}

void KindTile::SetPlacementText(const QString& text) {
  // Skips the repaint and the accessibility update when nothing changed.
  if (text == m_text) return;
  m_text = text;
  setAccessibleDescription(text);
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
    // Inset so that the 3-pixel pen, centred on the line, stays inside the widget.
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
  }
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(QRect(kTileMargin, kTileMargin, width() - 2 * kTileMargin, m_labelHeight),
                   Qt::AlignLeft | Qt::AlignTop, m_text);
  const QRect at = PictureRect();
  PaintCheckerboard(painter, at);
  // The source is always the kind's full picture size, so a smaller m_shown scales the picture
  // down, not crops it. Smoothing is on only when the sizes differ.
  const QRect source(QPoint(0, 0), KindPictureSize(m_kindIndex));
  painter.setRenderHint(QPainter::SmoothPixmapTransform, at.size() != source.size());
  if (!m_picture.isNull()) painter.drawImage(at, m_picture, source);
  if (m_enlarged) {
    // QRect::right() is the last column inside, so the 1 steps past it before the margin is added.
    const QRect big(at.right() + 1 + kTileMargin, at.top(), at.width() * 2, at.height() * 2);
    PaintCheckerboard(painter, big);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (!m_picture.isNull()) painter.drawImage(big, m_picture, source);
  }
}

void KindTile::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && onClicked) onClicked(m_kindIndex);
  QWidget::mousePressEvent(event);
}

}  // namespace visage
