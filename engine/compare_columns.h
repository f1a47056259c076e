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

// True when the two ranges take the same characters of every line, so that equal lines give
// equal compare texts. Written ranges can differ and still take the same characters (a second
// range after a first one to the end of the line is never taken; a range whose stop lies before
// its start takes nothing; two ranges that meet are one), so lines of every length a line can
// have are asked: a few thousand steps for each window read.
inline bool SameCompareColumns(const ColumnRanges& a, const ColumnRanges& b) {
  // The spans with characters, those that meet joined, in their order.
  auto taken = [](const CompareColumns& columns) {
    std::array<ColumnSpan, 2> spans{};
    int n = 0;
    for (const ColumnSpan& span : columns.spans) {
      if (span.count == 0) continue;
      if (n > 0 && spans[n - 1].from + spans[n - 1].count == span.from)
        spans[n - 1].count += span.count;
      else
        spans[n++] = span;
    }
    return std::pair{n, spans};
  };
  for (int len = 1; len <= kLineLimit; ++len) {
    const CompareColumns ofA = CompareColumnsOf(a, len);
    const CompareColumns ofB = CompareColumnsOf(b, len);
    if (ofA.shortLine != ofB.shortLine) return false;
    const auto [countA, spansA] = taken(ofA);
    const auto [countB, spansB] = taken(ofB);
    if (countA != countB) return false;
    for (int k = 0; k < countA; ++k)
      if (spansA[k].from != spansB[k].from || spansA[k].count != spansB[k].count) return false;
  }
  return true;
}

}  // namespace trelmox

#endif  // TRELMOX_ENGINE_COMPARE_COLUMNS_H_
