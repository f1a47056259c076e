// Which characters of a line make its compare text under Ccol: the one reckoning that the reader
// (to compare the lines) and the listing (to filter and judge the same text again) share.
#ifndef TRELMOX_ENGINE_COMPARE_COLUMNS_H_
#define TRELMOX_ENGINE_COMPARE_COLUMNS_H_

#include <algorithm>
#include <array>
#include <utility>

#include "engine/run_context.h"

namespace trelmox {

struct ColumnSpan {
  int from = 0;  // 0-based position in the line
  int count = 0;
};

struct CompareColumns {
  bool shortLine = false;  // the line ends before the first range starts: no compare text
  // The first range, then the second; the compare text is their characters in this order.
  std::array<ColumnSpan, 2> spans{};
  int Length() const { return spans[0].count + spans[1].count; }
};

// The compare columns of a line of len characters under these ranges. A first range to the end
// of the line takes no second one; a range whose stop lies before its start takes nothing.
inline CompareColumns CompareColumnsOf(const ColumnRanges& ranges, int len) {
  CompareColumns columns;
  if (len < ranges.ColStart1) {
    columns.shortLine = true;
    return columns;
  }
  const int start1 = std::max(ranges.ColStart1, 1);
  if (ranges.ColStop1 == 0) {
    columns.spans[0] = {start1 - 1, len - start1 + 1};
    return columns;
  }
  const int count1 = std::max(0, std::min(len - start1 + 1, ranges.ColStop1 - start1 + 1));
  columns.spans[0] = {start1 - 1, count1};
  const int start2 = std::max(ranges.ColStart2, 1);
  if (ranges.Range2Valid && start2 <= len) {
    const int stop2 = ranges.ColStop2 == 0 ? len : ranges.ColStop2;
    const int count2 = std::max(0, std::min(len - start2 + 1, stop2 - start2 + 1));
    // Decoded ranges never overlap, so this holds already; it keeps the text within the line's
    // own room whatever the ranges.
    columns.spans[1] = {start2 - 1, std::min(count2, len - count1)};
  }
  return columns;
}

// The characters that ranges take from every line, as 1-based inclusive column stretches
// (kToLineEnd for a stop at the end of the line): stretches that take nothing left out, those
// that meet joined. A line of len characters takes each stretch's columns up to len.
struct TakenColumns {
  static constexpr int kToLineEnd = kLineLimit + 1;
  int count = 0;
  std::array<std::pair<int, int>, 2> stretches{};
  bool operator==(const TakenColumns&) const = default;
};

// REQUIRES: ranges as decoded with Ccol on (a second range starts after the first one stops).
inline TakenColumns TakenColumnsOf(const ColumnRanges& ranges) {
  auto stop = [](int column) { return column == 0 ? TakenColumns::kToLineEnd : column; };
  std::array<std::pair<int, int>, 2> written{};
  int n = 0;
  written[n++] = {std::max(ranges.ColStart1, 1), stop(ranges.ColStop1)};
  // A first range to the end of the line takes no second one.
  if (ranges.ColStop1 != 0 && ranges.Range2Valid)
    written[n++] = {std::max(ranges.ColStart2, 1), stop(ranges.ColStop2)};
  TakenColumns taken;
  for (int k = 0; k < n; ++k) {
    const auto [from, to] = written[k];
    if (to < from) continue;
    if (taken.count > 0 && taken.stretches[taken.count - 1].second + 1 == from)
      taken.stretches[taken.count - 1].second = to;
    else
      taken.stretches[taken.count++] = {from, to};
  }
  return taken;
}

// True when the two ranges take the same characters of every line, so that equal lines give
// equal compare texts although the ranges may be written otherwise.
// REQUIRES: both as decoded with Ccol on.
inline bool SameCompareColumns(const ColumnRanges& a, const ColumnRanges& b) {
  return a.ColStart1 == b.ColStart1 && TakenColumnsOf(a) == TakenColumnsOf(b);
}

}  // namespace trelmox

#endif  // TRELMOX_ENGINE_COMPARE_COLUMNS_H_
