// Directory runs on several cores: the pairs between the first and the last are compared ahead
// of their turn on workers and taken into the run in pair order, so that the report, the totals,
// the end message and every host interaction are those of the serial run.
#ifndef TRELMOX_RUN_PARALLEL_RUN_H_
#define TRELMOX_RUN_PARALLEL_RUN_H_

#include "engine/run_context.h"
#include "run/pair_step.h"

namespace trelmox {

// True when the run has pairs to compare ahead and workers to do it (ctx.jobs above 1).
bool UseParallelRun(const RunContext& ctx);
// Runs every pair of ctx.inputs, the first and the last in ctx itself. Leaves ctx as the serial
// loop would; stops where it would stop. REQUIRES: UseParallelRun(ctx).
void RunPairsInParallel(RunContext& ctx);

}  // namespace trelmox

#endif  // TRELMOX_RUN_PARALLEL_RUN_H_
