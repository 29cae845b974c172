// Mouse and wheel of the main dialog, in its own client coordinates.
#include <QMouseEvent>
#include <QWheelEvent>

#include "app/visage_dlg.h"
#include "dialog/control_ids.h"
#include "dialog/handlers.h"

namespace visage {
namespace {

unsigned KeyState(const QMouseEvent* event) {
  return (event->buttons() & Qt::LeftButton) ? MK_LBUTTON : 0u;
}

Point ClientPoint(const QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  return {p.x(), p.y()};
}

}  // namespace

void CVisageDlg::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) OnLButtonDown(*this, KeyState(event), ClientPoint(event));
  QDialog::mousePressEvent(event);
}

void CVisageDlg::mouseMoveEvent(QMouseEvent* event) {
  OnMouseMove(*this, KeyState(event), ClientPoint(event));
  QDialog::mouseMoveEvent(event);
}

void CVisageDlg::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) OnLButtonUp(*this, KeyState(event), ClientPoint(event));
  QDialog::mouseReleaseEvent(event);
}

// The rotation goes to the handler, which steps once per notch; sideways
// scrolling is not the wheel.
void CVisageDlg::wheelEvent(QWheelEvent* event) {
  const QPoint angle = event->angleDelta();
  if (angle.y() == 0 && angle.x() != 0) return QDialog::wheelEvent(event);
  const QPoint screen = event->globalPosition().toPoint();
  OnMouseWheel(*this, 0, angle.y(), {screen.x(), screen.y()});
  event->accept();
}

}  // namespace visage
