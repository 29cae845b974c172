/*
 * Paints what the current kind's mask does to the picture in the crop frame. A paint reads the
 * live placement, fills the part of the frame that the picture leaves bare according to the kind's
 * alpha rule, then lays the mask's shade over the whole. The shade is built from the mask bytes on
 * first use and kept for that kind.
 */
#include "app/mask_overlay.h"

#include <QPainter>
#include <QRegion>

#include "dialog/current_source.h"
#include "imaging/masks.h"
#include "portrait/crop_geometry.h"
#include "portrait/portrait_kinds.h"

namespace visage {
namespace {

// The mask's gray at frame pixel x, y of kind `kind`: the frame is reduced by
// the divisor onto the top-left corner of the mask's grid.
int MaskAt(const std::uint8_t* mask, const PortraitKind& kind, int x, int y) {
  const int cx = x / kind.divisor;
  const int cy = y / kind.divisor;
  // Past the grid the gray is 0, so a neighbour lookup one pixel outside the frame still gets an
  // answer.
  if (cx >= kind.outWidth || cy >= kind.outHeight) return 0;
  return mask[3 * (static_cast<std::size_t>(cy) * kind.outWidth + cx)];
}

}  // namespace

MaskOverlay::MaskOverlay(QWidget* cropView) : QWidget(cropView) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  setAccessibleName(QStringLiteral("蒙版"));
}

const QImage& MaskOverlay::MaskShade(int kindIndex) {
  QImage& shade = m_shades[kindIndex];
  const PortraitKind& kind = KindsInUse()[kindIndex];
  const std::uint8_t* mask = MasksInUse()[kindIndex];
  // A shade already built is returned as it is; without a mask the image stays null and draws
  // nothing.
  if (!shade.isNull() || mask == nullptr) return shade;
  shade = QImage(kind.viewWidth, kind.viewHeight, QImage::Format_ARGB32);
  for (int y = 0; y < kind.viewHeight; ++y) {
    auto* row = reinterpret_cast<QRgb*>(shade.scanLine(y));
    for (int x = 0; x < kind.viewWidth; ++x) {
      const int m = MaskAt(mask, kind, x, y);
      const bool edge =
          m == 255 && ((x > 0 && MaskAt(mask, kind, x - 1, y) < 255) ||
                       (y > 0 && MaskAt(mask, kind, x, y - 1) < 255) ||
                       MaskAt(mask, kind, x + 1, y) < 255 || MaskAt(mask, kind, x, y + 1) < 255);
      // The tint deepens as the mask falls: m = 255 gives alpha 0, 128 gives 79 and 0 gives 160.
      row[x] = edge ? qRgba(230, 30, 30, 255) : qRgba(40, 40, 110, (255 - m) * 160 / 255);
    }
  }
  return shade;
}

void MaskOverlay::paintEvent(QPaintEvent*) {
  const SharedSource source = CurrentSource();
  const int step = CurrentKindIndex();
  if (!PortraitInMaking() || step < 0 || step >= kKindCount) return;
  QPainter painter(this);
  const PortraitKind& kind = KindsInUse()[step];
  const Placement live = LivePlacement();
  const QRect picture(live.x, live.y, DrawnSize(source->width(), live.scale),
                      DrawnSize(source->height(), live.scale));
  // With live.x = 10, for example, columns 0 to 9 are uncovered.
  const QRegion uncovered = QRegion(rect()).subtracted(QRegion(picture));
  painter.setClipRegion(uncovered);
  if (kind.alphaRule == AlphaRule::kMaskAlone) {
    painter.fillRect(rect(), QColor(0, 0, 0, 170));
  } else {
    painter.fillRect(rect(), QBrush(QColor(90, 90, 90, 170), Qt::BDiagPattern));
  }
  // The shade covers the whole frame, so the clip to the bare part has to end first.
  painter.setClipping(false);
  painter.drawImage(0, 0, MaskShade(step));
}

}  // namespace visage
