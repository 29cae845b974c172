#include <QDesktopServices>
#include <QUrl>

#include "app/folder_opener.h"

namespace visage {

// Explorer opens folders on every Windows; the shell says when it cannot.
bool OpenFolderOnDesktop(const QString& folder) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

}  // namespace visage
