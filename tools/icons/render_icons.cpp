// Saves the application icon, as the window draws it, into a hicolor tree:
//   visage_render_icons OUT_DIR NAME
// writes OUT_DIR/SxS/apps/NAME.png for every size the icon is drawn at.
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <cstdio>

#include "app/app_icon.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s OUT_DIR NAME\n", argv[0]);
    return 2;
  }
  // Pixmaps need a GUI application, but nothing is shown: no display is needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  QGuiApplication app(argc, argv);
  const QString outDir = QString::fromLocal8Bit(argv[1]);
  const QString name = QString::fromLocal8Bit(argv[2]);
  const QIcon icon = visage::AppIcon();
  if (icon.availableSizes().isEmpty()) {
    std::fprintf(stderr, "visage_render_icons: the icon has no sizes\n");
    return 1;
  }
  for (const QSize& size : icon.availableSizes()) {
    const QString folder =
        QStringLiteral("%1/%2x%3/apps").arg(outDir).arg(size.width()).arg(size.height());
    const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    const QPixmap pixmap = icon.pixmap(size);
    if (pixmap.size() != size || !QDir().mkpath(folder) || !pixmap.save(file, "PNG")) {
      std::fprintf(stderr, "visage_render_icons: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
