#pragma once

#include <QObject>
#include <QSet>

class QKeyEvent;
class QWidget;

namespace visage {

class CVisageDlg;

// The keys that move the picture in the frame (arrows 1 pixel, with Shift 10)
// and zoom it about the frame's centre (+ and −), in every window added here,
// whatever has the focus there except a text field, which keeps its keys.
class PictureKeys : public QObject {
 public:
  explicit PictureKeys(CVisageDlg& dialog);
  ~PictureKeys() override;

  void AddWindow(QWidget* window);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool InOurWindow(QObject* watched) const;
  bool Apply(const QKeyEvent& event);

  CVisageDlg& m_dialog;
  QSet<QWidget*> m_windows;
};

}  // namespace visage
