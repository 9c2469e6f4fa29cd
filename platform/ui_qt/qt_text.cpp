/*
 * Converts text between UTF-16 views and QString, and adapts line breaks and mnemonics for
 * display.
 */
#include "ui_qt/qt_text.h"

namespace zyvo::ui::qt {

QString ToQString(std::u16string_view text) {
  // The length is passed along, so the view needs no terminating null.
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

std::u16string FromQString(const QString& text) { return text.toStdU16String(); }

QString DisplayText(std::u16string_view text) {
  QString shown = ToQString(text);
  // Pairs go first: replacing lone "\r" before them would turn "a\r\nb" into "a\n\nb".
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

QString WithoutMnemonics(const QString& text) {
  QString shown;
  shown.reserve(text.size());
  // "&File" gives "File", and "A&&B" gives "A&B".
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&')) {
      if (i + 1 == text.size()) break;  // a lone "&" at the end marks nothing
      ++i;                              // the marked character, or the second "&" of "&&"
    }
    shown += text[i];
  }
  return shown;
}

}  // namespace zyvo::ui::qt
