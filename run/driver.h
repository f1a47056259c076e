// The compare run driver: the loop over the pairs and over the windows of each pair.
#ifndef TRELMOX_RUN_DRIVER_H_
#define TRELMOX_RUN_DRIVER_H_

#include <string>
#include <string_view>

#include "engine/run_context.h"

namespace trelmox {

struct RunResult {
  std::string message;  // the end-of-run message, at most 70 characters
  int returnCode = 0;   // 8 when an unexpected fault ended the run
};

// Runs every pair of ctx.inputs. REQUIRES: the pair lists are of equal length.
RunResult RunCompare(RunContext& ctx);
// Adds the finished pair to its summary and to the run totals; called by the report step.
// REQUIRES: the pair's summary exists (entry PairIndex - FirstSummaryIndex of ctx.summaries).
void FinishPair(RunContext& ctx);
// The number of cores the process may run on, at least 1: the front ends' number of workers.
int CoreCount();
// Sets ctx.EndMessage to the first end-of-run message whose condition the records meet.
void ChooseEndMessage(RunContext& ctx);

}  // namespace trelmox

#endif  // TRELMOX_RUN_DRIVER_H_
