/*
 * Builds a small dialog that shows the folder's path ready to copy, selected and focused from the
 * start.
 */
#include "app/folder_path_box.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace visage {

FolderPathBox::FolderPathBox(const QString& folder, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("打开输出文件夹"));
  // Closing deletes the box, so it must be created with new, and a pointer kept to it dangles
  // afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  auto* text = new QLabel(QStringLiteral("没有可以打开文件夹的程序。输出文件夹在："), this);
  m_path = new QLineEdit(QDir::toNativeSeparators(folder), this);
  m_path->setReadOnly(true);
  m_path->setAccessibleName(QStringLiteral("输出文件夹"));
  // Sized to the whole path, plus 24 pixels for the field's frame and padding.
  m_path->setMinimumWidth(m_path->fontMetrics().horizontalAdvance(m_path->text()) + 24);
  m_path->selectAll();
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(text);
  layout->addWidget(m_path);
  layout->addWidget(buttons);
  m_path->setFocus();
}

}  // namespace visage
