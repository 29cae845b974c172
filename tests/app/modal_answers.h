#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>

namespace visage::testing {

// Answers the next modal box of type Box that opens, from inside its own
// event loop; other boxes are left for their own answers. A box answered
// while it is still being shown (before its loop runs) would never end, so
// the answer waits for the loop.
template <typename Box>
void AnswerNext(std::function<void(Box*)> answer) {
  auto timer = std::make_shared<QTimer>();
  timer->setInterval(10);
  QObject::connect(timer.get(), &QTimer::timeout, [timer, answer] {
    auto* box = qobject_cast<Box*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || QThread::currentThread()->loopLevel() == 0) return;
    timer->stop();
    answer(box);
  });
  timer->start();
}

inline void ChooseFile(const QString& path) {
  AnswerNext<QFileDialog>([path](QFileDialog* dialog) {
    dialog->selectFile(path);
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog hides accept()
  });
}

// What a message box showed.
struct SeenBox {
  QString title;
  QString text;
  bool hasParent = false;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Presses `button` in the next message box and records what it showed.
inline void AnswerMessageBox(QMessageBox::StandardButton button, SeenBox* seen) {
  AnswerNext<QMessageBox>([button, seen](QMessageBox* box) {
    if (seen) *seen = {box->windowTitle(), box->text(), box->parentWidget() != nullptr, box->icon()};
    box->button(button)->click();
  });
}

}  // namespace visage::testing
