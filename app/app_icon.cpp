/*
 * Draws the application's icon with vector shapes at each of its sizes, so every size is rendered
 * from the same geometry, not shrunk from one bitmap.
 */
#include "app/app_icon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace visage {
namespace {

// A head-and-shoulders silhouette in a crop frame, drawn on a 128-unit grid.
QPixmap IconPixmap(int size) {
  QPixmap pixmap(size, size);
  // A new pixmap's contents are undefined, so the corners outside the rounded plate need this
  // clearing.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // Pen widths scale too: at size 32 the factor is 0.25, and the 6-unit dashed line becomes 1.5
  // pixels.
  painter.scale(size / 128.0, size / 128.0);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(38, 84, 140));
  painter.drawRoundedRect(QRectF(4, 4, 120, 120), 18, 18);
  painter.setBrush(QColor(240, 214, 180));
  painter.drawEllipse(QRectF(42, 22, 44, 50));
  QPainterPath shoulders;
  shoulders.moveTo(20, 124);
  shoulders.cubicTo(22, 86, 50, 78, 64, 78);
  shoulders.cubicTo(78, 78, 106, 86, 108, 124);
  shoulders.closeSubpath();
  painter.setBrush(QColor(200, 60, 60));
  painter.drawPath(shoulders);
  painter.setPen(QPen(QColor(255, 255, 255), 6, Qt::DashLine));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRectF(14, 14, 100, 100));
  return pixmap;
}

}  // namespace

QIcon AppIcon() {
  QIcon icon;
  for (int size : {128, 96, 64, 48, 32}) icon.addPixmap(IconPixmap(size));
  return icon;
}

}  // namespace visage
