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
#include <vector>

namespace visage::testing {

// Timers still waiting for a box; a test's cleanup stops them so none
// answers a box of the next test.
inline std::vector<std::shared_ptr<QTimer>>& PendingAnswers() {
  static std::vector<std::shared_ptr<QTimer>> pending;
  return pending;
}

inline void StopPendingAnswers() {
  for (auto& timer : PendingAnswers()) timer->stop();
  PendingAnswers().clear();
}

// Answers the next modal box of type Box that opens, from inside its own
// event loop (a box answered while it is still being shown, before its loop
// runs, would never end); other boxes are left alone.
template <typename Box>
void AnswerNext(std::function<void(Box*)> answer) {
  auto timer = std::make_shared<QTimer>();
  timer->setInterval(10);
  QObject::connect(timer.get(), &QTimer::timeout, [timer = timer.get(), answer] {
    auto* box = qobject_cast<Box*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || QThread::currentThread()->loopLevel() == 0) return;
    timer->stop();
    answer(box);
  });
  timer->start();
  PendingAnswers().push_back(timer);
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
    if (seen)
      *seen = {box->windowTitle(), box->text(), box->parentWidget() != nullptr, box->icon()};
    box->button(button)->click();
  });
}

}  // namespace visage::testing
