#pragma once

#include <QApplication>

namespace visage {

// The application object: shows the main dialog beside its preview and runs
// until the dialog closes. Neither window blocks the other; the dialog's own
// boxes block the dialog alone.
class CVisageApp : public QApplication {
 public:
  CVisageApp(int& argc, char** argv);

  // Runs the dialog; always false, so no further event loop is entered.
  bool InitInstance();
};

}  // namespace visage
