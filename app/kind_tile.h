#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

namespace visage {

// One kind in the preview: its file's picture over a checkerboard, at the
// size the preview's layout gives it (and, for the small kinds when there is
// room, again at twice the size without smoothing), its number with X, Y and
// zoom above it, and a frame when it is the kind being placed. A click asks
// to go to the kind.
class KindTile : public QWidget {
 public:
  KindTile(int kindIndex, QWidget* parent);

  // The file's whole canvas; the tile shows its picture, the canvas's
  // top-left corner of the kind's reduced size.
  void SetPicture(const QImage& picture);
  void SetPlacementText(const QString& text);
  void SetCurrent(bool current);
  void SetReachable(bool reachable);
  // How large the picture is drawn, whether the 2x view shows, and the height
  // of the text above the picture.
  void SetDisplay(QSize picture, bool enlarged, int labelHeight);

  const QImage& picture() const { return m_picture; }
  const QString& placementText() const { return m_text; }
  bool current() const { return m_current; }
  bool enlarged() const { return m_enlarged; }
  // Where the picture is drawn, in the tile's coordinates.
  QRect PictureRect() const;

  std::function<void(int kindIndex)> onClicked;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  int m_kindIndex;
  QImage m_picture;
  QString m_text;
  QSize m_shown;
  int m_labelHeight = 0;
  bool m_enlarged = false;
  bool m_current = false;
  bool m_reachable = false;
};

// A checkerboard of 8-pixel squares, what transparency shows over.
void PaintCheckerboard(QPainter& painter, const QRect& rect);

}  // namespace visage
