#pragma once

#include <QDialog>

class QLineEdit;

namespace visage {

// Said where nothing can open a folder: which folder was meant, in a field
// whose text can be selected and copied. Not modal: the windows stay live.
class FolderPathBox : public QDialog {
 public:
  FolderPathBox(const QString& folder, QWidget* parent);

  QLineEdit* pathField() const { return m_path; }

 private:
  QLineEdit* m_path;
};

}  // namespace visage
