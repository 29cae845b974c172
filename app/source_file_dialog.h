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

// The picture after `last` in its folder, by name as people sort them
// (numbers by value: 2 before 10), among the files the dialog's first filter
// shows; empty when `last` is the last one.
QString NextPictureAfter(const QString& last, const QStringList& patterns);

// The patterns of the dialog's first filter ("*.bmp", "*.png", …).
QStringList PicturePatterns(const QFileDialog& dialog);

}  // namespace visage
