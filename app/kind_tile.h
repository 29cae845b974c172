#pragma once

#include <QImage>
#include <QWidget>

namespace visage {

// One kind in the preview: its file's pixels over a checkerboard at output
// size (and, for the small kinds, again at twice the size without
// smoothing), its number with X, Y and scale, and a frame when it is the kind
// being placed. A click asks to go to the kind.
class KindTile : public QWidget {
 public:
  KindTile(int kindIndex, QWidget* parent);

  void SetPicture(const QImage& picture);
  void SetPlacementText(const QString& text);
  void SetCurrent(bool current);
  void SetReachable(bool reachable);

  const QImage& picture() const { return m_picture; }
  bool current() const { return m_current; }
  // Where the output-size picture is drawn, in the tile's coordinates.
  QRect PictureRect() const;

  std::function<void(int kindIndex)> onClicked;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  bool Enlarged() const;

  int m_kindIndex;
  QImage m_picture;
  QString m_text;
  bool m_current = false;
  bool m_reachable = false;
};

// A checkerboard of 8-pixel squares, what transparency shows over.
void PaintCheckerboard(QPainter& painter, const QRect& rect);

}  // namespace visage
