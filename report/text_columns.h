// Display columns of report text. Text is UTF-8 on Linux: a valid UTF-8 sequence is one
// character taking the columns a terminal gives it (two for East Asian wide characters, none
// for combining marks), and every byte that is not part of one is a character of one column, as
// in any 8-bit code page. ASCII text therefore takes one column per byte.
#ifndef TRELMOX_REPORT_TEXT_COLUMNS_H_
#define TRELMOX_REPORT_TEXT_COLUMNS_H_

#include <cstddef>
#include <string_view>

namespace trelmox {

// The well-formed UTF-8 sequence starting at text[at]: gives its length in bytes and sets
// *code, or gives 0 when there is none there (overlong forms, surrogates and code points above
// U+10FFFF are not well-formed). ASCII is a sequence of one byte. REQUIRES: at < text.size().
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at, char32_t* code);
// The columns a well-formed character takes: 2 for East Asian wide ones, 0 for combining marks
// and zero-width ones, 1 for the rest.
int CodeColumns(char32_t code);
// The character starting at text[at]: gives its length in bytes (at least 1) and sets *columns.
// REQUIRES: at < text.size().
std::size_t CharAt(std::string_view text, std::size_t at, int* columns);
// The bytes of text's longest start that fills at most width columns without cutting a
// character; *used (when given) receives the columns it fills.
std::size_t FitColumns(std::string_view text, int width, int* used = nullptr);
// The columns the whole text takes.
int TextColumns(std::string_view text);

}  // namespace trelmox

#endif  // TRELMOX_REPORT_TEXT_COLUMNS_H_
