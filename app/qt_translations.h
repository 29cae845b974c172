#pragma once

class QCoreApplication;

namespace visage {

// Makes Qt speak the tool's language whatever the system's: Simplified
// Chinese as the default locale (dates, sizes and the names of file types in
// the file dialog), Qt's own translations (qtbase_zh_CN from Qt's
// translations folder) and the few texts that catalogue lacks. False when
// Qt's translations are not installed; its own texts then stay English.
bool InstallQtTranslations(QCoreApplication& app);

}  // namespace visage
