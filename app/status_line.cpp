#include "app/status_line.h"

#include <QFontMetrics>
#include <QStringList>

namespace visage {

StatusLine::StatusLine(int lines, QWidget* parent) : QLabel(parent), m_lines(lines) {
  setWordWrap(false);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setTextFormat(Qt::PlainText);
  // As wide as it is given, never wider than the window wants.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  const QMargins margins = contentsMargins();
  // Chinese glyphs come from a fallback face with taller lines than the
  // dialog font measures: half a line more keeps the last line whole.
  const int line = fontMetrics().lineSpacing();
  setFixedHeight(line * lines + line / 2 + margins.top() + margins.bottom());
}

void StatusLine::SetFullText(const QString& text) {
  m_full = text;
  setToolTip(text);
  setAccessibleDescription(text);
  ShowFitting();
}

void StatusLine::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  ShowFitting();
}

void StatusLine::ShowFitting() {
  QStringList lines = m_full.split(QLatin1Char('\n'));
  const bool more = lines.size() > m_lines;
  if (more) lines = lines.mid(0, m_lines);
  if (more) lines.back() += QStringLiteral(" …");
  const int width = contentsRect().width();
  const QFontMetrics metrics = fontMetrics();
  for (QString& line : lines) line = metrics.elidedText(line, Qt::ElideRight, width);
  setText(lines.join(QLatin1Char('\n')));
}

}  // namespace visage
