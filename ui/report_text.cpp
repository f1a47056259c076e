// Decoding of report bytes for the screen, and the list font.
#include "ui/report_text.h"

#include <QFontDatabase>

#include "report/text_columns.h"

namespace trelmox {

QString DecodeReportBytes(std::string_view bytes) {
  // Most report lines are plain ASCII, which reads the same either way.
  bool ascii = true;
  for (char byte : bytes) ascii = ascii && static_cast<unsigned char>(byte) < 0x80;
  if (ascii) return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  while (!bytes.empty()) {
    char32_t codePoint = 0;
    const std::size_t length = Utf8SequenceAt(bytes, 0, &codePoint);
    if (length == 0) {
      text.append(QChar(static_cast<unsigned char>(bytes.front())));
      bytes.remove_prefix(1);
      continue;
    }
    if (QChar::requiresSurrogates(codePoint)) {
      text.append(QChar(QChar::highSurrogate(codePoint)));
      text.append(QChar(QChar::lowSurrogate(codePoint)));
    } else {
      text.append(QChar(static_cast<char16_t>(codePoint)));
    }
    bytes.remove_prefix(length);
  }
  return text;
}

QString MessageBoxText(std::string_view bytes) {
  QString shown = DecodeReportBytes(bytes);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

QFont ListFont(int pointSize) {
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::TypeWriter);
  if (!font.exactMatch()) {
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // A metric-compatible stand-in keeps the columns where the report expects them.
    font = QFont(QStringLiteral("Liberation Mono"));
    font.setStyleHint(QFont::TypeWriter);
    if (!font.exactMatch()) font = fixed;
  }
  font.setPointSize(pointSize > 0 ? pointSize : 8);
  return font;
}

}  // namespace trelmox
