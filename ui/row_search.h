// Moving through a viewer's rows: Find's search for a text and the next and previous change.
// Both walk the report lines themselves rather than the rows' display texts, so that a search
// over a report of a million lines answers at once.
#ifndef TRELMOX_UI_ROW_SEARCH_H_
#define TRELMOX_UI_ROW_SEARCH_H_

#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace trelmox {

class ReportRowModel;

// The lists of a viewer, row for row: the single list, or the left and the right list.
using ViewerRows = std::vector<const ReportRowModel*>;

// A text searched for in row texts (the row number, two blanks and the line), ignoring case as
// QString::toLower does.
class RowSearch {
 public:
  // wanted: the text as the search takes it, already in lower case.
  explicit RowSearch(const QString& wanted);

  // True when the row text of the row, in lower case, holds the text.
  // REQUIRES: the row is inside the list.
  bool Matches(const ReportRowModel& rows, int row);

 private:
  bool MatchesSlowly(std::string_view rowBytes) const;

  QString wanted_;
  bool asciiWanted_;
  std::string bytes_;                    // wanted_ as ASCII bytes, when asciiWanted_
  std::array<unsigned char, 256> skip_;  // the Horspool shift of each folded byte
  std::string row_;                      // the row text being tried, kept from row to row
};

// The first row after from (down) or before it (up) at which a list's row text holds the text,
// the lists tried in turn for each row; -1 when none does. The rows run to the end of the first
// list; a later list is tried only for the rows it holds.
int FindRow(const ViewerRows& lists, RowSearch& search, int from, bool down);

// True when the stored line carries a change flag: inserted, deleted, moved or reformatted.
bool IsChangeLine(std::string_view line);

// The first row of the next block of changed rows after from (down), or of the nearest block that
// starts before from (up); -1 when there is none. A row is changed when its line in any list is;
// a block is a run of changed rows.
int ChangeBlockRow(const ViewerRows& lists, int from, bool down);

}  // namespace trelmox

#endif  // TRELMOX_UI_ROW_SEARCH_H_
