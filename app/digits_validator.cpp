/*
 * Refuses an edit outright when it brings another character or outgrows the field's current font
 * and margins.
 */
#include "app/digits_validator.h"

#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionFrame>

namespace visage {

QValidator::State DigitsWithinWidthValidator::validate(QString& input, int&) const {
  // isDigit also accepts digits of other scripts, hence the ASCII limit. Empty input passes this
  // loop.
  for (const QChar c : input)
    if (!c.isDigit() || c.unicode() > 0x7F) return Invalid;
  QStyleOptionFrame option;
  option.initFrom(m_edit);
  const QRect text = m_edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, m_edit);
  const QMargins margins = m_edit->textMargins();
  const int room = text.width() - margins.left() - margins.right();
  return m_edit->fontMetrics().horizontalAdvance(input) <= room ? Acceptable : Invalid;
}

}  // namespace visage
