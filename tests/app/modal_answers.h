#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

namespace visage::testing {

// Answers the next modal box that opens, from inside its own event loop.
// `answer` gets the box once it is the active modal widget.
inline void AnswerNextModal(std::function<void(QWidget*)> answer) {
  auto timer = std::make_shared<QTimer>();
  timer->setInterval(10);
  QObject::connect(timer.get(), &QTimer::timeout, [timer, answer] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    timer->stop();
    answer(modal);
  });
  timer->start();
}

inline void ChooseFile(const QString& path) {
  AnswerNextModal([path](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog) return modal->close();
    dialog->selectFile(path);
    dialog->accept();
  });
}

inline void CancelFileDialog() {
  AnswerNextModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
}

// Presses `button` in the next message box and records its title and text.
struct SeenBox {
  QString title;
  QString text;
  bool hasParent = false;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};
inline void AnswerMessageBox(QMessageBox::StandardButton button, SeenBox* seen) {
  AnswerNextModal([button, seen](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box) return modal->close();
    if (seen) *seen = {box->windowTitle(), box->text(), box->parentWidget() != nullptr, box->icon()};
    box->button(button)->click();
  });
}

}  // namespace visage::testing
