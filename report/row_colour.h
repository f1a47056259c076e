// The colours and row texts of the report as the results viewers show it, decided from a line's
// first characters. The viewers, the printed and saved coloured reports and trelmox-cli's RTF
// and HTML files all take them from here, so a line has one colour wherever it is seen.
#ifndef TRELMOX_REPORT_ROW_COLOUR_H_
#define TRELMOX_REPORT_ROW_COLOUR_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/report_list.h"

namespace trelmox {

// Which list a line is shown in; each colours its lines by its own table.
enum class ReportSide { kSingle, kLeft, kRight };

enum class RowColour : unsigned char { kBlack, kRed, kBlue, kGreen, kTeal, kMaroon };
inline constexpr int kRowColourCount = 6;

struct Rgb {
  int red, green, blue;
};
Rgb RgbOf(RowColour colour);
// The shade behind the changed characters of a row in the colour, on a white page: a light
// tint of the row colour, under which the row's text keeps its contrast.
Rgb MarkRgbOf(RowColour colour);

// The colour of a stored report line (without its row number) in the list. chngRun: the run's
// listing type was Chng, which colours the "lines not shown" markers of the single list.
RowColour LineColour(ReportSide side, std::string_view line, bool chngRun);

// One list of a viewer: its lines, the side whose colours it takes, and its header text.
struct ViewerList {
  const ReportList* lines;
  ReportSide side;
  bool chngRun;  // the run's listing type was Chng
  std::string header;
};

// Appends the row number of the 0-based row as the viewers show it: "%4d  " of row + 1.
void AppendRowNumber(std::size_t row, std::string* text);

// The header text of the list, whose stamp is the moment as "mm/dd/yy hh:nn".
std::string ListHeaderText(ReportSide side, std::string_view stamp);

}  // namespace trelmox

#endif  // TRELMOX_REPORT_ROW_COLOUR_H_
