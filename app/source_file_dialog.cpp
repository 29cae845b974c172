#include "app/source_file_dialog.h"

#include <QFileInfo>

namespace visage {

SourceFileDialog::SourceFileDialog(QWidget* parent) : QFileDialog(parent) {
  SetUpSourceFileDialog(*this);
}

void SourceFileDialog::accept() {
  const QStringList files = selectedFiles();
  if (files.size() == 1 && !QFileInfo::exists(files.first())) {
    // The default suffix was added in capitals; the file may carry it in
    // lower case, as most files do on this platform.
    const QString typed = files.first();
    const QString suffix = "." + defaultSuffix();
    if (typed.endsWith(suffix)) {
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
  const QString pictures = QStringLiteral("数据文档(*.bmp *.png *.jpg *.jpeg)");
  dialog.setNameFilters({pictures, QStringLiteral("所有文件(*.*)")});
  dialog.selectNameFilter(pictures);
  dialog.selectFile(QStringLiteral("*.bmp"));
}

}  // namespace visage
