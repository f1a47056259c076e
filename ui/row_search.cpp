// Find and the change blocks over the viewers' report lines.
#include "ui/row_search.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "report/row_colour.h"
#include "ui/report_model.h"
#include "ui/report_text.h"

namespace trelmox {
namespace {

unsigned char Fold(unsigned char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

bool HasNonAscii(std::string_view bytes) {
  std::size_t i = 0;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, sizeof word);
    if ((word & kHighBits) != 0) return true;
  }
  for (; i < bytes.size(); ++i)
    if (static_cast<unsigned char>(bytes[i]) >= 0x80) return true;
  return false;
}

}  // namespace

RowSearch::RowSearch(const QString& wanted) : wanted_(wanted) {
  asciiWanted_ =
      std::all_of(wanted.begin(), wanted.end(), [](QChar c) { return c.unicode() < 0x80; });
  if (!asciiWanted_) return;
  bytes_ = wanted.toLatin1().toStdString();
  for (char& byte : bytes_) byte = static_cast<char>(Fold(static_cast<unsigned char>(byte)));
  // A shift never passes the pattern's length; longer patterns shift by at most 255, which
  // only makes them a little slower.
  const std::size_t length = bytes_.size();
  skip_.fill(
      static_cast<unsigned char>(std::min<std::size_t>(std::max<std::size_t>(length, 1), 255)));
  for (std::size_t i = 0; i + 1 < length; ++i)
    skip_[static_cast<unsigned char>(bytes_[i])] =
        static_cast<unsigned char>(std::min<std::size_t>(length - 1 - i, 255));
}

bool RowSearch::MatchesSlowly(std::string_view rowBytes) const {
  return DecodeReportBytes(rowBytes).toLower().contains(wanted_);
}

bool RowSearch::Matches(const ReportRowModel& rows, int row) {
  row_.clear();
  AppendRowNumber(static_cast<std::size_t>(row), &row_);
  row_.append(rows.Report()->Line(static_cast<std::size_t>(row)));
  if (!asciiWanted_) {
    // A line of ASCII text stays ASCII in lower case and cannot hold a text that is not.
    return HasNonAscii(row_) && MatchesSlowly(row_);
  }
  const std::size_t length = bytes_.size();
  if (length == 0) return true;
  const auto* text = reinterpret_cast<const unsigned char*>(row_.data());
  const auto* pattern = reinterpret_cast<const unsigned char*>(bytes_.data());
  for (std::size_t at = 0; at + length <= row_.size(); at += skip_[Fold(text[at + length - 1])]) {
    std::size_t i = length;
    while (i > 0 && Fold(text[at + i - 1]) == pattern[i - 1]) --i;
    if (i == 0) return true;
  }
  // ASCII bytes found as they are are found in the decoded text too; but the lower case of some
  // characters beyond ASCII is ASCII (the Kelvin sign is a "k"), so such lines are read whole.
  return HasNonAscii(row_) && MatchesSlowly(row_);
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
