// Report lines and status texts are bytes in the code page of the input files; the screen needs
// them as Unicode text with nothing dropped or mangled.
#ifndef TRELMOX_UI_REPORT_TEXT_H_
#define TRELMOX_UI_REPORT_TEXT_H_

#include <QFont>
#include <QString>
#include <string_view>

namespace trelmox {

// Decodes every well-formed UTF-8 sequence as UTF-8 and every other byte as its Latin-1
// character, so that one character stands for each byte that is not part of a UTF-8 sequence.
QString DecodeReportBytes(std::string_view bytes);

// A message or question of the core as a message box shows it: the core breaks lines with CR or
// CR LF, a box breaks them at LF only.
QString MessageBoxText(std::string_view bytes);

// "Courier New" at the size; where it is missing the system's fixed-pitch font stands in.
QFont ListFont(int pointSize);

}  // namespace trelmox

#endif  // TRELMOX_UI_REPORT_TEXT_H_
