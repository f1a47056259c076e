// Line matching: pairs the lines of the new and old window in long non-crossing runs and may cut
// the window so that its unfinished tail is read again with the next one.
#ifndef TRELMOX_ENGINE_MATCHER_H_
#define TRELMOX_ENGINE_MATCHER_H_

#include "engine/run_context.h"

namespace trelmox {

// Matches the current window; may lower WinCount of both inputs.
void MatchWindow(RunContext& ctx);
// Step over Dp lines in the new or old table; shared with the moved-line pass and the listing.
int NextNewLine(const RunContext& ctx, int k);
int NextOldLine(const RunContext& ctx, int k);
int PrevNewLine(const RunContext& ctx, int k);
int PrevOldLine(const RunContext& ctx, int k);

}  // namespace trelmox

#endif  // TRELMOX_ENGINE_MATCHER_H_
