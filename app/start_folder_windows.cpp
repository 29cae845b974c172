#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "app/start_folder.h"

namespace visage {
namespace {

QString PicturesFolder() {
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  return pictures.isEmpty() ? QDir::homePath() : pictures;
}

// Whether a file can be made in `folder`: access lists decide on Windows,
// which the read-only attribute does not show.
bool CanWriteIn(const QString& folder) {
  QTemporaryFile probe(folder + QStringLiteral("/.visage-probe-XXXXXX"));
  return probe.open();
}

}  // namespace

void ChooseStartFolder() {
  const QString current = QDir::currentPath();
  const bool ownFolder = QDir(current) == QDir(QCoreApplication::applicationDirPath());
  if (!ownFolder && CanWriteIn(current)) return;
  const QString pictures = PicturesFolder();
  QDir().mkpath(pictures);
  QDir::setCurrent(pictures);
}

QString FirstSourceFolder() { return PicturesFolder(); }

}  // namespace visage
