#include "app/visage_app.h"

#include <QFileInfo>

#include "app/preview_window.h"
#include "app/qt_translations.h"
#include "app/start_folder.h"
#include "app/visage_dlg.h"

namespace visage {

namespace {

// The first argument that is no option ("--" ends the options; Qt took its
// own out already), made absolute against the folder the program started in.
QString PathNamed(const QStringList& arguments) {
  bool options = true;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (options && argument == QStringLiteral("--")) {
      options = false;
      continue;
    }
    if (options && argument.startsWith(QLatin1Char('-'))) continue;
    return QFileInfo(argument).absoluteFilePath();
  }
  return {};
}

}  // namespace

CVisageApp::CVisageApp(int& argc, char** argv)
    : QApplication(argc, argv), m_pathToOpen(PathNamed(arguments())) {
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
  if (!m_pathToOpen.isEmpty()) {
    // After the windows are placed, as if chosen there.
    QMetaObject::invokeMethod(
        &preview, [&preview, this] { preview.OpenPath(m_pathToOpen); }, Qt::QueuedConnection);
  }
  dialog.show();
  exec();
  return false;
}

}  // namespace visage
