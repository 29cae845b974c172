#pragma once

#include <QApplication>

namespace visage {

// The application object: runs the main dialog modally and then ends.
class CVisageApp : public QApplication {
 public:
  CVisageApp(int& argc, char** argv);

  // Runs the dialog; always false, so no further event loop is entered.
  bool InitInstance();
};

}  // namespace visage
