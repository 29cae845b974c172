#include <QtGlobal>

#include "app/visage_app.h"

int main(int argc, char** argv) {
  // Frame sizes are physical pixels.
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  visage::CVisageApp app(argc, argv);
  app.InitInstance();
  return 0;
}
