// The compare run driver: the loop over the pairs and over the windows of each pair.
#ifndef TRELMOX_RUN_DRIVER_H_
#define TRELMOX_RUN_DRIVER_H_

#include <string>
#include <string_view>

#include "engine/run_context.h"

namespace trelmox {

// What a run ended in: the first of these whose condition the run's records meet. Each has its
// end-of-run message; the front ends choose their statuses from this, not from the text.
enum class RunEnd {
  kFault,
  kHalted,
  kCcolError,
  kDifferences,
  kNothingCompared,
  kFilteredEquivalent,
  kEquivalent,
};

// The end-of-run message of an outcome.
const char* EndMessageOf(RunEnd end);

struct RunResult {
  std::string message;  // the end-of-run message, at most 70 characters
  int returnCode = 0;   // 8 when an unexpected fault ended the run
  RunEnd end = RunEnd::kEquivalent;
  // The last pair of the run could not be opened or sized (its return code 8): a run that
  // stopped there reports a fault whatever its message says.
  bool pairFileFault = false;
};

// Runs every pair of ctx.inputs. REQUIRES: the pair lists are of equal length.
RunResult RunCompare(RunContext& ctx);
// Adds the finished pair to its summary and to the run totals; called by the report step.
// REQUIRES: the pair's summary exists (entry PairIndex - FirstSummaryIndex of ctx.summaries).
void FinishPair(RunContext& ctx);
// The number of cores the process may run on, at least 1: the front ends' number of workers.
int CoreCount();
// What the run whose records ctx holds ended in.
RunEnd EndOfRun(const RunContext& ctx);

}  // namespace trelmox

#endif  // TRELMOX_RUN_DRIVER_H_
