#pragma once

#include <QApplication>

namespace visage {

// The application object: shows the main dialog beside its preview and runs
// until the dialog closes. Neither window blocks the other; the dialog's own
// boxes block the dialog alone.
class CVisageApp : public QApplication {
 public:
  CVisageApp(int& argc, char** argv);

  // Runs the dialog; always false, so no further event loop is entered. A
  // picture or folder named on the command line opens once both windows stand.
  bool InitInstance();

  // The picture or folder the command line names, absolute; empty when none.
  const QString& pathToOpen() const { return m_pathToOpen; }

 private:
  QString m_pathToOpen;
};

}  // namespace visage
