// One pair of a run from set-up to release, as the serial loop, the parallel run and the shard
// merge take it; internal to run/.
#ifndef TRELMOX_RUN_PAIR_STEP_H_
#define TRELMOX_RUN_PAIR_STEP_H_

#include <functional>

#include "engine/run_context.h"
#include "run/driver.h"

namespace trelmox {

// Sets up, compares and reports pair ctx.PairIndex in ctx.work, writing its lines to the
// report lists and its counts to the run's totals, then releases the working record. False
// when the run stops at this pair (a set-up failure or Halt).
bool RunPair(RunContext& ctx);

// The loop over a run's pairs: each pair run by RunPair in pair order, or its outcome taken in
// from elsewhere, until the run stops.
using PairLoop = std::function<void(RunContext&)>;
// RunCompare with the loop over the pairs given: the run's set-up, its fault handling and its
// end message around it.
RunResult RunCompare(RunContext& ctx, const PairLoop& loop);

}  // namespace trelmox

#endif  // TRELMOX_RUN_PAIR_STEP_H_
