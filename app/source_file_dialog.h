#pragma once

#include <QFileDialog>

namespace visage {

// The open-file dialog for a source picture: two filters, "*.bmp" first. A
// name typed without an extension finds "name.bmp" as well as "name.BMP".
class SourceFileDialog : public QFileDialog {
 public:
  explicit SourceFileDialog(QWidget* parent = nullptr);

  void accept() override;
};

// The set-up SourceFileDialog makes, for a plain QFileDialog.
void SetUpSourceFileDialog(QFileDialog& dialog);

}  // namespace visage
