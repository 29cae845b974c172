#include "app/visage_app.h"

#include "app/qt_translations.h"
#include "app/visage_dlg.h"

namespace visage {

CVisageApp::CVisageApp(int& argc, char** argv) : QApplication(argc, argv) {
  InstallQtTranslations(*this);
}

bool CVisageApp::InitInstance() {
  // Only named; nothing is ever stored under it.
  setOrganizationName(QStringLiteral("Local AppWizard-Generated Applications"));
  CVisageDlg dialog;
  dialog.exec();
  return false;
}

}  // namespace visage
