// Find and the change blocks over the viewers' report lines.
#include "ui/row_search.h"

#include <algorithm>

#include "report/row_colour.h"
#include "ui/report_model.h"
#include "ui/report_text.h"

namespace trelmox {
RowSearch::RowSearch(const QString& wanted) : wanted_(wanted) {
  asciiWanted_ =
      std::all_of(wanted.begin(), wanted.end(), [](QChar c) { return c.unicode() < 0x80; });
  if (asciiWanted_) bytes_ = wanted.toLatin1().toStdString();
}

bool RowSearch::MatchesSlowly(std::string_view rowBytes) const {
  return DecodeReportBytes(rowBytes).toLower().contains(wanted_);
}

bool RowSearch::Matches(const ReportRowModel& rows, int row) {
  const std::string_view line = rows.Report()->Line(static_cast<std::size_t>(row));
  row_.clear();
  AppendRowNumber(static_cast<std::size_t>(row), &row_);
  const std::size_t start = row_.size();
  row_.resize(start + line.size());
  // The line is copied in ASCII lower case in one pass that also notes any byte beyond ASCII;
  // the compiler makes it a vector loop, and the search of the copy runs on memchr.
  unsigned char beyond = 0;
  char* folded = row_.data() + start;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    beyond |= byte;
    folded[i] = static_cast<char>(byte + (static_cast<unsigned>(byte - 'A') < 26u ? 'a' - 'A' : 0));
  }
  const bool ascii = (beyond & 0x80) == 0;
  // A line of ASCII text stays ASCII in lower case and cannot hold a text that is not.
  if (!asciiWanted_) return !ascii && MatchesSlowly(rows.RowBytes(row));
  if (std::string_view(row_).find(bytes_) != std::string_view::npos) return true;
  // ASCII bytes found in the copy are found in the decoded text in lower case too, and the other
  // way round, but for the two characters whose lower case holds ASCII: the capital I with a dot
  // above ("i" and a combining dot) and the Kelvin sign ("k"). Lines holding them are read whole.
  return !ascii &&
         (line.find("\xC4\xB0") != std::string_view::npos ||
          line.find("\xE2\x84\xAA") != std::string_view::npos) &&
         MatchesSlowly(rows.RowBytes(row));
}

int FindRow(const ViewerRows& lists, RowSearch& search, int from, bool down) {
  const int rows = lists.front()->rowCount();
  for (int row = down ? from + 1 : from - 1; down ? row < rows : row >= 0; row += down ? 1 : -1)
    for (const ReportRowModel* list : lists)
      if (row < list->rowCount() && search.Matches(*list, row)) return row;
  return -1;
}

bool IsChangeLine(std::string_view line) {
  const std::string_view flag = line.substr(0, 3);
  for (std::string_view changed : {"I -", "D -", "IM-", "DM-", "RN-", "RO-"})
    if (flag == changed) return true;
  return false;
}

int ChangeBlockRow(const ViewerRows& lists, int from, bool down) {
  const int rows = lists.front()->rowCount();
  auto changed = [&lists](int row) {
    for (const ReportRowModel* list : lists)
      if (row < list->rowCount() &&
          IsChangeLine(list->Report()->Line(static_cast<std::size_t>(row))))
        return true;
    return false;
  };
  if (down) {
    int row = std::max(from, 0);
    if (from >= 0)
      while (row < rows && changed(row)) ++row;
    while (row < rows && !changed(row)) ++row;
    return row < rows ? row : -1;
  }
  int row = std::min(from, rows) - 1;
  while (row >= 0 && !changed(row)) --row;
  if (row < 0) return -1;
  while (row > 0 && changed(row - 1)) --row;
  return row;
}

}  // namespace trelmox
