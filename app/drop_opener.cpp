#include "app/drop_opener.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace visage {

DropOpener::DropOpener(std::function<void(const QString&)> open, QObject* parent)
    : QObject(parent), m_open(std::move(open)) {
  // Seen before the widget under the pointer: a text field would take the
  // path as text.
  qApp->installEventFilter(this);
}

DropOpener::~DropOpener() { qApp->removeEventFilter(this); }

void DropOpener::AddWindow(QWidget* window) {
  window->setAcceptDrops(true);
  m_windows.insert(window);
  connect(window, &QObject::destroyed, this, [this, window] { m_windows.remove(window); });
}

QString DropOpener::DroppedPath(const QMimeData* data) {
  if (!data || !data->hasUrls()) return {};
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) return url.toLocalFile();
  return {};
}

bool DropOpener::InOurWindow(QObject* watched) const {
  if (!watched->isWidgetType()) return false;
  return m_windows.contains(static_cast<QWidget*>(watched)->window());
}

bool DropOpener::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::DragLeave) m_dragged.clear();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
  if (!InOurWindow(watched)) return false;
  auto* drop = static_cast<QDropEvent*>(event);
  QString path = DroppedPath(drop->mimeData());
  // Under X11 the data is asked of the source again at the drop, which can
  // come back empty (a drop whose time the source refuses); the drag's file
  // is the same as it was on the way in.
  if (type == QEvent::Drop && path.isEmpty()) path = m_dragged;
  if (type == QEvent::Drop) m_dragged.clear();
  if (path.isEmpty()) return false;
  if (type != QEvent::Drop) m_dragged = path;
  drop->setDropAction(Qt::CopyAction);
  drop->accept();
  if (type == QEvent::Drop) {
    // After the drop has ended: opening may ask a question, whose loop must
    // not run inside the drag's.
    QTimer::singleShot(0, this, [this, path] { m_open(path); });
  }
  return true;
}

}  // namespace visage
