#pragma once

#include <QLineEdit>
#include <QValidator>

namespace visage {

// Digits only, and no more than fit in the field: typing stops at its width.
class DigitsWithinWidthValidator : public QValidator {
 public:
  explicit DigitsWithinWidthValidator(QLineEdit* edit) : QValidator(edit), m_edit(edit) {}
  State validate(QString& input, int& position) const override;

 private:
  QLineEdit* m_edit;
};

}  // namespace visage
