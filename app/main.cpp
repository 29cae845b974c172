#include <QtGlobal>
#include <cstdio>
#include <cstring>

#include "app/visage_app.h"

namespace {

// --version and --help answer before the application object exists, so they
// need no display.
bool AnswerWithoutWindow(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("visage %s\n%s\n", VISAGE_VERSION, VISAGE_LICENSE_NOTICE);
      return true;
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf(
          "usage: visage [--version | --help] [PICTURE | FOLDER]\n"
          "Opens the window that makes the five portrait files (kinds 32 to 36)\n"
          "into BMPOUT under the current folder. A PICTURE opens as if chosen;\n"
          "a FOLDER opens in the folder review list. See also visage-cli.\n");
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (AnswerWithoutWindow(argc, argv)) return 0;
  // Frame sizes are physical pixels.
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  // Lets the desktop match the window to visage.desktop and its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("visage"));
  visage::CVisageApp app(argc, argv);
  app.InitInstance();
  return 0;
}
