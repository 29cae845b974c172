/*
 * Makes Chinese the default locale, then installs two translators: a small built-in table, and
 * after it Qt's own qtbase catalogue. Qt asks the translator installed last first, so the table is
 * reached only for texts the catalogue leaves untranslated. Both translators are children of the
 * application, which deletes them.
 */
#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstring>

namespace visage {
namespace {

// Texts of Qt's file dialog that qtbase_zh_CN does not translate: the file
// icon provider was renamed and its catalogue entries were not.
class MissingQtTexts : public QTranslator {
 public:
  using QTranslator::QTranslator;

  // Nothing is ever loaded into this translator, so the inherited answer would be "empty" and
  // installTranslator() would report failure.
  bool isEmpty() const override { return false; }

  QString translate(const char* context, const char* source, const char*, int) const override {
    struct Entry {
      const char* context;
      const char* source;
      const char* text;
    };
    static constexpr Entry kEntries[] = {
        {"QAbstractFileIconProvider", "Folder", "文件夹"},
        {"QAbstractFileIconProvider", "File Folder", "文件夹"},
        {"QAbstractFileIconProvider", "File", "文件"},
        {"QAbstractFileIconProvider", "%1 File", "%1 文件"},
        {"QAbstractFileIconProvider", "Drive", "驱动器"},
        {"QAbstractFileIconProvider", "Unknown", "未知"},
    };
    if (context == nullptr || source == nullptr) return {};
    for (const Entry& entry : kEntries)
      if (std::strcmp(context, entry.context) == 0 && std::strcmp(source, entry.source) == 0)
        return QString::fromUtf8(entry.text);
    // A null string, unlike an empty one, makes Qt go on to the next translator.
    return {};
  }
};

}  // namespace

bool InstallQtTranslations(QCoreApplication& app) {
  const QLocale chinese(QLocale::Chinese, QLocale::China);
  QLocale::setDefault(chinese);
  QCoreApplication::installTranslator(new MissingQtTexts(&app));
  auto* translator = new QTranslator(&app);
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
    // The locale and the table stay installed in this case.
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

}  // namespace visage
