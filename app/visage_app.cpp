#include "app/visage_app.h"

#include "app/preview_window.h"
#include "app/qt_translations.h"
#include "app/start_folder.h"
#include "app/visage_dlg.h"

namespace visage {

CVisageApp::CVisageApp(int& argc, char** argv) : QApplication(argc, argv) {
  InstallQtTranslations(*this);
  ChooseStartFolder();
}

bool CVisageApp::InitInstance() {
  // The one setting kept under it: whether the preview window was open.
  setOrganizationName(QStringLiteral("Local AppWizard-Generated Applications"));
  // The dialog's end is the program's end, whatever the preview does.
  setQuitOnLastWindowClosed(false);
  CVisageDlg dialog;
  PreviewWindow preview(&dialog);
  if (PreviewWindow::OpenAtStart()) {
    // Beside the dialog once it stands, leaving the dialog its focus.
    QMetaObject::invokeMethod(
        &preview, [&preview] { preview.ShowBesideDialog(); }, Qt::QueuedConnection);
  }
  // Not modal: the preview takes the mouse and the keys while the dialog is open.
  connect(&dialog, &QDialog::finished, this, &QCoreApplication::quit, Qt::QueuedConnection);
  dialog.show();
  exec();
  return false;
}

}  // namespace visage
