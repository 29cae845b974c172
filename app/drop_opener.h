#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

class QDropEvent;
class QMimeData;
class QWidget;

namespace visage {

// A picture, recipe or folder dropped on one of the program's windows opens
// as if chosen there: `open` gets the local path. Drags that bring no local
// file are left to the widgets (text into a field).
class DropOpener : public QObject {
 public:
  explicit DropOpener(std::function<void(const QString& path)> open, QObject* parent = nullptr);
  ~DropOpener() override;

  // The window and its children take drops from now on.
  void AddWindow(QWidget* window);

  // The first local file or folder `data` brings; empty when none.
  static QString DroppedPath(const QMimeData* data);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool InOurWindow(QObject* watched) const;

  std::function<void(const QString&)> m_open;
  QSet<QWidget*> m_windows;
  QString m_dragged;  // the local file of the drag on its way in
};

}  // namespace visage
