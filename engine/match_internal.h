// Pieces the line matcher and the moved-line pass share: line equality, entering a run into the
// nine-slot table, and the bucket table of the old window.
#ifndef TRELMOX_ENGINE_MATCH_INTERNAL_H_
#define TRELMOX_ENGINE_MATCH_INTERNAL_H_

#include <cstring>

#include "engine/match_state.h"
#include "engine/matcher.h"
#include "engine/pair_window.h"
#include "engine/run_context.h"

namespace trelmox {

// Same key, same compare length and same bytes. Comparing only the new line's length would let
// a compare text equal the front of a longer one whose extra words happen to sum to 0.
inline bool LinesEqual(const PairWindow& window, int n, int o) {
  const LineEntry& a = static_cast<const LineTable&>(window.newTable)[n];
  const LineEntry& b = static_cast<const LineTable&>(window.oldTable)[o];
  if (a.Key != b.Key || a.CmpLen != b.CmpLen) return false;
  if (a.CmpLen <= 0) return true;
  if (a.Text == nullptr || b.Text == nullptr) return false;
  return std::memcmp(a.Text, b.Text, static_cast<std::size_t>(a.CmpLen)) == 0;
}

// Enters a run into the table when it beats the threshold in slot 9: longest first, after the
// runs of equal length already there; a full table loses its ninth run. Gives true when entered.
inline bool EnterRun(RunTable& table, const Run& run) {
  if (run.Length <= table[kRunSlots].Length) return false;
  if (table.RunCount < kRunSlots) {
    ++table.RunCount;
    table[table.RunCount + 1].Length = 0;
  }
  int slot = table.RunCount;
  if (run.Length > 1) {
    slot = 1;
    while (slot < table.RunCount && table[slot].Length >= run.Length) ++slot;
    for (int k = table.RunCount; k > slot; --k) table[k] = table[k - 1];
  }
  table[slot] = run;
  return true;
}

// Fills the bucket heads with the old end sentinel and chains every old line that is not a Dp
// line into its bucket through Partner, in increasing order; clears NextSame on the way.
inline void HashOldLines(const PairWindow& window, MatchState& m, int oldSentinel) {
  m.BucketHeads.assign(kBucketCount, static_cast<std::uint16_t>(oldSentinel));
  for (int i = window.oldInput.WinCount; i >= 1; --i) {
    LineEntry& line = window.oldTable[i];
    if (line.DpLine) continue;
    std::uint16_t& head = m.BucketHeads[line.Key & kBucketMask];
    line.Partner = static_cast<std::int16_t>(head);
    line.NextSame = 0;
    head = static_cast<std::uint16_t>(i);
  }
}

// Numbers the text classes of both windows (newClass, oldClass) so that SameText is exact.
void NumberTextClasses(const PairWindow& window, MatchState& m);

// LinesEqual for two lines of the windows, from their class numbers; entries outside the windows
// (end sentinels, lines cut away) go the long way.
inline bool SameText(const PairWindow& window, const MatchState& m, int n, int o) {
  if (n >= 1 && o >= 1 && n <= window.newInput.WinCount && o <= window.oldInput.WinCount)
    return m.newClass[n] == m.oldClass[o];
  return LinesEqual(window, n, o);
}

// A window of ordinary lines compares each line a few times; numbering the classes would cost
// more than that. Only a window that compares far more often (long equal lines repeated, runs
// tried from every candidate) gets its classes numbered, and from then on compares numbers.
inline void StartTextCompares(const PairWindow& window, MatchState& m) {
  m.classesNumbered = false;
  m.textCompares = 0;
  m.textCompareBudget =
      8 * static_cast<std::int64_t>(window.newInput.WinCount + window.oldInput.WinCount) + 64;
}

// A pair found equal by its texts is noted in equalOld, so that applying the run it was
// measured in need not compare it again; pairs found by class numbers cost no more than that.
inline bool WindowLinesEqual(const PairWindow& window, MatchState& m, int n, int o) {
  if (!m.classesNumbered) {
    if (++m.textCompares <= m.textCompareBudget) {
      if (!LinesEqual(window, n, o)) return false;
      if (n >= 1 && n <= m.notedLines)
        m.equalOld[static_cast<std::size_t>(n)] = static_cast<std::int16_t>(o);
      return true;
    }
    NumberTextClasses(window, m);
  }
  return SameText(window, m, n, o);
}

// The first old line equal to new line j in j's bucket, or the old end sentinel. Builds the
// class of that line (NextSame chain of equal old lines, ending at the sentinel) the first time
// it is met.
inline int FindClass(const PairWindow& window, MatchState& m, int j, int oldSentinel) {
  LineTable& old = window.oldTable;
  int c = m.BucketHeads[window.newTable[j].Key & kBucketMask];
  while (c >= 1 && c < oldSentinel && !WindowLinesEqual(window, m, j, c)) c = old[c].Partner;
  if (c < 1 || c >= oldSentinel) return oldSentinel;
  if (old[c].NextSame == 0) {
    int member = c;
    for (int d = old[c].Partner; d >= 1 && d < oldSentinel; d = old[d].Partner) {
      if (!WindowLinesEqual(window, m, j, d)) continue;
      old[member].NextSame = static_cast<std::int16_t>(d);
      member = d;
    }
    old[member].NextSame = static_cast<std::int16_t>(oldSentinel);
  }
  return c;
}

// Fills the skip links of both windows when Dp lines are stepped over and sets skipLinksReady;
// MatchWindow clears it again before it returns.
void BuildSkipLinks(const RunConfig& config, const PairWindow& window, MatchState& m);

// NextNewLine, NextOldLine, PrevNewLine and PrevOldLine in one step through the skip links,
// with exactly their results; a line outside the windows, or no links, goes the long way.
// After a cut the new end sentinel is not a Dp line, so a link beyond it stops at it.
inline int LinkedNextNew(const RunConfig& config, const PairWindow& window, const MatchState& m,
                         int k) {
  const int count = window.newInput.WinCount;
  if (m.skipLinksReady && k >= 1 && k <= count && k <= window.newInput.WinLast) {
    const int next = m.newNextLive[k];
    if (next != 0) return next < count + 1 ? next : count + 1;
  }
  return NextNewLine(config, window, k);
}

inline int LinkedNextOld(const RunConfig& config, const PairWindow& window, const MatchState& m,
                         int k) {
  const int count = window.oldInput.WinCount;
  if (m.skipLinksReady && k >= 1 && k <= count) {
    const int next = m.oldNextLive[k];
    if (next != 0) return next < count + 1 ? next : count + 1;
  }
  return NextOldLine(config, window, k);
}

inline int LinkedPrevNew(const RunConfig& config, const PairWindow& window, const MatchState& m,
                         int k) {
  if (m.skipLinksReady && k >= 1 && k <= window.newInput.WinCount) return m.newPrevLive[k];
  return PrevNewLine(config, window, k);
}

inline int LinkedPrevOld(const RunConfig& config, const PairWindow& window, const MatchState& m,
                         int k) {
  if (m.skipLinksReady && k >= 1 && k <= window.oldInput.WinCount) return m.oldPrevLive[k];
  return PrevOldLine(config, window, k);
}

}  // namespace trelmox

#endif  // TRELMOX_ENGINE_MATCH_INTERNAL_H_
