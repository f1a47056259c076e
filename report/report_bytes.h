// Report lines are bytes in the code page of the input files. Those that form UTF-8 are shown
// as UTF-8 and every other byte as its Latin-1 character, on screen and in every file written
// from the report, so one reading of the bytes holds everywhere.
#ifndef TRELMOX_REPORT_REPORT_BYTES_H_
#define TRELMOX_REPORT_REPORT_BYTES_H_

#include <string>
#include <string_view>

namespace trelmox {

// Length of the well-formed UTF-8 sequence at the start of bytes (its code point in *codePoint),
// or 0 when there is none. Overlong forms, surrogates and code points above U+10FFFF are not
// well-formed. REQUIRES: bytes is not empty.
int Utf8SequenceLength(std::string_view bytes, char32_t* codePoint);

// Appends the code point as UTF-8. REQUIRES: codePoint <= U+10FFFF.
void AppendUtf8(char32_t codePoint, std::string* text);

}  // namespace trelmox

#endif  // TRELMOX_REPORT_REPORT_BYTES_H_
