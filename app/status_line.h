#pragma once

#include <QLabel>
#include <QString>

namespace visage {

// A line of text that never moves what stands around it: a fixed number of
// lines high, each line cut with "…" where it does not fit and lines beyond
// the last shown left out; the whole text in its tooltip and, for assistive
// tools, its description.
class StatusLine : public QLabel {
 public:
  StatusLine(int lines, QWidget* parent);

  void SetFullText(const QString& text);
  const QString& fullText() const { return m_full; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowFitting();

  int m_lines;
  QString m_full;
};

}  // namespace visage
