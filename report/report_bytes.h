// Report lines are bytes in the code page of the input files. Those that form UTF-8 are shown
// as UTF-8 and every other byte as its Latin-1 character (text_columns.h reads them), on screen
// and in every file written from the report; this writes the characters back as UTF-8.
#ifndef TRELMOX_REPORT_REPORT_BYTES_H_
#define TRELMOX_REPORT_REPORT_BYTES_H_

#include <string>

namespace trelmox {

// Appends the code point as UTF-8. REQUIRES: codePoint <= U+10FFFF.
void AppendUtf8(char32_t codePoint, std::string* text);

}  // namespace trelmox

#endif  // TRELMOX_REPORT_REPORT_BYTES_H_
