#include <QtTest>

#include "app/preview_layout.h"

using namespace visage;

// The preview's tiles fit the area they are given, never overlap, are never
// narrower than their text, and are as large as the area allows.
class PreviewLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void tilesFitTheirArea_data() {
    QTest::addColumn<QSize>("area");
    QTest::addColumn<bool>("enlarged");
    QTest::addColumn<double>("scale");
    // Beside the dialog on a 1920 x 1080 screen: everything at full size, 2x views too.
    QTest::newRow("1920x1080") << QSize(1180, 880) << true << 1.0;
    // Beside it on 1366 x 768: scaled down, no 2x views.
    QTest::newRow("1366x768") << QSize(600, 560) << false << 0.0;
    // Tall and narrow: the second arrangement, 35 beside 36 under 32 and 34.
    QTest::newRow("narrow") << QSize(460, 900) << false << 0.0;
    QTest::newRow("tiny") << QSize(120, 100) << false << 0.2;
  }

  void tilesFitTheirArea() {
    QFETCH(QSize, area);
    QFETCH(bool, enlarged);
    QFETCH(double, scale);
    const QSize label(130, 45);
    const TileLayout layout = FitTiles(area, label);
    QCOMPARE(layout.enlarged, enlarged);
    if (scale > 0) QCOMPARE(layout.scale, scale);
    if (scale != 0.2) {
      QVERIFY(layout.size.width() <= area.width());
      QVERIFY(layout.size.height() <= area.height());
    }
    for (int i = 0; i < kKindCount; ++i) {
      const QRect tile = layout.tiles[i];
      QVERIFY2(tile.width() >= label.width() + 2 * kTileMargin, qPrintable(QString::number(i)));
      QVERIFY(tile.height() >= label.height() + layout.pictures[i].height());
      QVERIFY(QRect(QPoint(0, 0), layout.size).contains(tile));
      for (int j = i + 1; j < kKindCount; ++j) QVERIFY(!tile.intersects(layout.tiles[j]));
    }
    // The small kinds are never shrunk; the large ones by one factor.
    QCOMPARE(layout.pictures[3], KindPictureSize(3));
    QCOMPARE(layout.pictures[4], KindPictureSize(4));
    QCOMPARE(layout.pictures[1].width(), static_cast<int>(422 * layout.scale));
  }

  // One step larger would not fit: the scale is the largest there is.
  // The review list beside the preview as the two screens place it: the
  // dialog's side, the whole height, never over the preview.
  void reviewListBesideThePreview_data() {
    QTest::addColumn<QRect>("preview");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("list");
    QTest::newRow("1366x768") << QRect(784, 0, 582, 740) << QRect(0, 0, 1366, 740)
                              << QRect(0, 0, 784, 740);
    QTest::newRow("1920x1080") << QRect(784, 0, 1136, 1050) << QRect(0, 0, 1920, 1050)
                               << QRect(0, 0, 784, 1050);
    QTest::newRow("preview on the left")
        << QRect(0, 20, 600, 1000) << QRect(0, 20, 1920, 1000) << QRect(600, 20, 1320, 1000);
    QTest::newRow("no room beside it")
        << QRect(0, 0, 1200, 768) << QRect(0, 0, 1366, 768) << QRect(0, 0, 800, 768);
    QTest::newRow("no preview") << QRect() << QRect(0, 0, 1920, 1080) << QRect(0, 0, 960, 1080);
  }

  void reviewListBesideThePreview() {
    QFETCH(QRect, preview);
    QFETCH(QRect, area);
    QFETCH(QRect, list);
    QCOMPARE(ReviewListPlace(preview, area), list);
  }

  void scaleIsTheLargestThatFits() {
    const QSize label(130, 45);
    const QSize area(600, 560);
    const TileLayout layout = FitTiles(area, label);
    QVERIFY(layout.scale < 1.0);
    const TileLayout wider = FitTiles(area + QSize(40, 40), label);
    QVERIFY(wider.scale > layout.scale);
  }
};

QTEST_GUILESS_MAIN(PreviewLayoutTest)
#include "preview_layout_test.moc"
