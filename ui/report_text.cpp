// Decoding of report bytes for the screen, and the list font.
#include "ui/report_text.h"

#include <QFontDatabase>

namespace trelmox {
namespace {

// Length of the well-formed UTF-8 sequence at the start of bytes, or 0 when there is none.
// Overlong forms, surrogates and code points above U+10FFFF are not well-formed.
int Utf8SequenceLength(std::string_view bytes, char32_t* codePoint) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  unsigned char lead = byte(0);
  int length;
  char32_t value;
  if (lead < 0x80) {
    *codePoint = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
  } else {
    return 0;
  }
  if (bytes.size() < static_cast<std::size_t>(length)) return 0;
  for (int i = 1; i < length; ++i) {
    unsigned char next = byte(static_cast<std::size_t>(i));
    if ((next & 0xC0) != 0x80) return 0;
    value = (value << 6) | (next & 0x3F);
  }
  if ((length == 3 && (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF))) ||
      (length == 4 && (value < 0x10000 || value > 0x10FFFF))) {
    return 0;
  }
  *codePoint = value;
  return length;
}

}  // namespace

QString DecodeReportBytes(std::string_view bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  while (!bytes.empty()) {
    char32_t codePoint = 0;
    int length = Utf8SequenceLength(bytes, &codePoint);
    if (length == 0) {
      text.append(QChar(static_cast<unsigned char>(bytes.front())));
      bytes.remove_prefix(1);
      continue;
    }
    text.append(QString::fromUcs4(&codePoint, 1));
    bytes.remove_prefix(static_cast<std::size_t>(length));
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
