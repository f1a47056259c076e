// Line matching: pairs the lines of the new and old window in long non-crossing runs and may cut
// the window so that its unfinished tail is read again with the next one.
#ifndef TRELMOX_ENGINE_MATCHER_H_
#define TRELMOX_ENGINE_MATCHER_H_

#include "engine/match_state.h"
#include "engine/pair_window.h"
#include "engine/run_context.h"
#include "engine/stage_host.h"

namespace trelmox {

// Matches the window in hand (pair.Finished tells whether it is the pair's last); may lower
// WinCount of both inputs. Writes the tables' match marks and the match state; under Fmvl runs
// the moved-line pass too. Shows the pass count on the host every 50th window.
void MatchWindow(const RunConfig& config, const PairControl& pair, PairWindow window,
                 MatchState& match, StageHost host);
// Step over Dp lines in the new or old table; shared with the moved-line pass and the listing.
// Inline, because the run walks of both passes take one step per compared pair.
// Lines shorter than the first compare column carry DpLine under Ccol even with no Dp code in
// force, so they are stepped over in that case too.
inline bool SkipsDpLines(const RunConfig& config) { return config.DpActive || config.Ccol; }

// The tables are read through const references: the writing access marks entries for clearing.
inline int NextNewLine(const RunConfig& config, const PairWindow& window, int k) {
  if (k > window.newInput.WinLast) return window.newInput.WinCount + 1;
  const LineTable& table = window.newTable;
  if (SkipsDpLines(config))
    while (k < kLineTableSlots - 1 && table[k].DpLine) ++k;
  return k;
}

inline int NextOldLine(const RunConfig& config, const PairWindow& window, int k) {
  const LineTable& table = window.oldTable;
  if (SkipsDpLines(config))
    while (k < kLineTableSlots - 1 && table[k].DpLine) ++k;
  return k;
}

inline int PrevNewLine(const RunConfig& config, const PairWindow& window, int k) {
  const LineTable& table = window.newTable;
  if (SkipsDpLines(config))
    while (k > 1 && table[k].DpLine) --k;
  return k;
}

inline int PrevOldLine(const RunConfig& config, const PairWindow& window, int k) {
  const LineTable& table = window.oldTable;
  if (SkipsDpLines(config))
    while (k > 1 && table[k].DpLine) --k;
  return k;
}

}  // namespace trelmox

#endif  // TRELMOX_ENGINE_MATCHER_H_
