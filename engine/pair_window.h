// The two sides of the window in hand, as the stages that read or write both take them: each
// side's input file and line table, and nothing else of the run.
#ifndef TRELMOX_ENGINE_PAIR_WINDOW_H_
#define TRELMOX_ENGINE_PAIR_WINDOW_H_

#include "engine/run_context.h"

namespace trelmox {

// A view, passed by value like a string_view: the records stay where the run keeps them.
struct PairWindow {
  InputFile& newInput;
  InputFile& oldInput;
  LineTable& newTable;
  LineTable& oldTable;
};

// The new and old sides' input files and tables of a run context.
inline PairWindow WindowOf(RunContext& ctx) {
  return {ctx.newInput, ctx.oldInput, ctx.newTable, ctx.oldTable};
}

}  // namespace trelmox

#endif  // TRELMOX_ENGINE_PAIR_WINDOW_H_
