// Line matching: pairs the lines of the new and old window in long non-crossing runs and may cut
// the window so that its unfinished tail is read again with the next one.
#ifndef TRELMOX_ENGINE_MATCHER_H_
#define TRELMOX_ENGINE_MATCHER_H_

#include "engine/run_context.h"

namespace trelmox {

// Matches the current window; may lower WinCount of both inputs.
void MatchWindow(RunContext& ctx);
// Step over Dp lines in the new or old table; shared with the moved-line pass and the listing.
// Inline, because the run walks of both passes take one step per compared pair.
// Lines shorter than the first compare column carry DpLine under Ccol even with no Dp code in
// force, so they are stepped over in that case too.
inline bool SkipsDpLines(const RunContext& ctx) { return ctx.run.DpActive || ctx.run.Ccol; }

inline int NextNewLine(const RunContext& ctx, int k) {
  if (k > ctx.newInput.WinLast) return ctx.newInput.WinCount + 1;
  if (SkipsDpLines(ctx))
    while (k < kLineTableSlots - 1 && ctx.newTable[k].DpLine) ++k;
  return k;
}

inline int NextOldLine(const RunContext& ctx, int k) {
  if (SkipsDpLines(ctx))
    while (k < kLineTableSlots - 1 && ctx.oldTable[k].DpLine) ++k;
  return k;
}

inline int PrevNewLine(const RunContext& ctx, int k) {
  if (SkipsDpLines(ctx))
    while (k > 1 && ctx.newTable[k].DpLine) --k;
  return k;
}

inline int PrevOldLine(const RunContext& ctx, int k) {
  if (SkipsDpLines(ctx))
    while (k > 1 && ctx.oldTable[k].DpLine) --k;
  return k;
}

}  // namespace trelmox

#endif  // TRELMOX_ENGINE_MATCHER_H_
