#pragma once

class QCoreApplication;

namespace visage {

// Installs Qt's own Simplified Chinese translations (qtbase_zh_CN from Qt's
// translations folder), whatever the system's language, so the file dialog
// and the standard buttons speak the tool's language. False when they are
// not installed; the texts then stay English.
bool InstallQtTranslations(QCoreApplication& app);

}  // namespace visage
