/*
 * Sets up Qt's own file dialog for pictures and finds the picture that follows another in its
 * folder. PicturePatterns reads the wildcards back out of the dialog's first name filter, and
 * NextPictureAfter takes such a list, so stepping on covers the files that filter shows.
 */
#include "app/source_file_dialog.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include "imaging/trace_marks.h"

namespace visage {

SourceFileDialog::SourceFileDialog(QWidget* parent) : QFileDialog(parent) {
  SetUpSourceFileDialog(*this);
}

void SourceFileDialog::accept() {
  TraceMark("file dialog: accepting");
  const QStringList files = selectedFiles();
  if (files.size() == 1 && !QFileInfo::exists(files.first())) {
    // The default suffix was added in capitals; the file may carry it in
    // lower case, as most files do on this platform.
    const QString typed = files.first();
    const QString suffix = "." + defaultSuffix();
    if (typed.endsWith(suffix)) {
      // With "anna" typed and no anna.BMP on disk, the four characters of ".BMP" are cut off and
      // anna.bmp is selected if it exists. This has to happen before the base accept(), which
      // looks for the file itself.
      const QString lower = typed.chopped(suffix.size()) + suffix.toLower();
      if (QFileInfo::exists(lower)) selectFile(lower);
    }
  }
  QFileDialog::accept();
}

void SetUpSourceFileDialog(QFileDialog& dialog) {
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setDefaultSuffix(QStringLiteral("BMP"));
  const QString pictures =
      QStringLiteral("数据文档(*.bmp *.png *.jpg *.jpeg *.webp *.heic *.heif *.avif)");
  dialog.setNameFilters({pictures, QStringLiteral("所有文件(*.*)")});
  dialog.selectNameFilter(pictures);
  dialog.selectFile(QStringLiteral("*.bmp"));
}

QStringList PicturePatterns(const QFileDialog& dialog) {
  // Without filters value(0) is an empty string, nothing matches and the list comes back empty.
  const QString filter = dialog.nameFilters().value(0);
  const QRegularExpressionMatch inside = QRegularExpression(R"(\(([^)]*)\))").match(filter);
  return inside.captured(1).split(' ', Qt::SkipEmptyParts);
}

QString NextPictureAfter(const QString& last, const QStringList& patterns) {
  const QFileInfo lastFile(last);
  QStringList names =
      QDir(lastFile.absolutePath()).entryList(patterns, QDir::Files | QDir::Readable);
  QCollator collator;
  collator.setNumericMode(true);
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::sort(names.begin(), names.end(),
            [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
  // The search goes by name order, not by position, so `last` itself need not be in the folder any
  // more: after 2.bmp comes 10.bmp either way.
  const auto after = std::upper_bound(
      names.begin(), names.end(), lastFile.fileName(),
      [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
  if (after == names.end()) return {};
  return lastFile.absoluteDir().filePath(*after);
}

}  // namespace visage
