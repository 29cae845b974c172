#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "app/folder_opener.h"

namespace visage {
namespace {

// xdg-open hands a folder to the application registered for
// inode/directory; with none, it fails after it was started, with only a
// line on its standard error, so ask first.
bool FileManagerRegistered() {
  if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()) return false;
  const QString mime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  if (mime.isEmpty()) return true;  // cannot tell: let xdg-open try
  QProcess query;
  query.start(mime, {QStringLiteral("query"), QStringLiteral("default"),
                     QStringLiteral("inode/directory")});
  if (!query.waitForFinished(3000)) {
    query.kill();
    query.waitForFinished();
    return true;
  }
  return !query.readAllStandardOutput().trimmed().isEmpty();
}

}  // namespace

bool OpenFolderOnDesktop(const QString& folder) {
  return FileManagerRegistered() && QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

}  // namespace visage
