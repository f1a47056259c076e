// Moved lines: after matching, finds runs of equal lines that moved and flags them.
#ifndef TRELMOX_ENGINE_MOVED_LINES_H_
#define TRELMOX_ENGINE_MOVED_LINES_H_

#include "engine/match_state.h"
#include "engine/pair_window.h"
#include "engine/run_context.h"

namespace trelmox {

// Flags the runs of the window's free lines that moved; reads the matcher's marks and class
// numbers in the match state and writes the tables' Moved marks.
void FindMovedLines(const RunConfig& config, PairWindow window, MatchState& match);

}  // namespace trelmox

#endif  // TRELMOX_ENGINE_MOVED_LINES_H_
