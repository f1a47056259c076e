// Report characters written back as UTF-8.
#include "report/report_bytes.h"

namespace trelmox {

// The code point's range picks the length; a lead byte is followed by bytes of six bits each.
// U+00E9 takes the second branch and gives C3 A9. The range is not checked here.
void AppendUtf8(char32_t codePoint, std::string* text) {
  auto put = [text](char32_t bits) { text->push_back(static_cast<char>(bits)); };
  if (codePoint < 0x80) {
    put(codePoint);
  } else if (codePoint < 0x800) {
    put(0xC0 | (codePoint >> 6));
    put(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    put(0xE0 | (codePoint >> 12));
    put(0x80 | ((codePoint >> 6) & 0x3F));
    put(0x80 | (codePoint & 0x3F));
  } else {
    put(0xF0 | (codePoint >> 18));
    put(0x80 | ((codePoint >> 12) & 0x3F));
    put(0x80 | ((codePoint >> 6) & 0x3F));
    put(0x80 | (codePoint & 0x3F));
  }
}

}  // namespace trelmox
