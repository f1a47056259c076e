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
// Adds the finished pair to its summary and to the run's totals, and sets its TotalChanges;
// called by the report step.
void FinishPair(PairControl& pair, PairSummary& summary, CompareRun& run);
// The number of cores the process may run on, at least 1: the front ends' number of workers.
int CoreCount();
// What a run ended in, from its configuration and records, the last pair it set up, whether a
// fault ended it and whether Halt was pressed.
RunEnd EndOfRun(const RunConfig& config, const CompareRun& run, const PairControl& lastPair,
                bool aborted, bool halted);

}  // namespace trelmox

#endif  // TRELMOX_RUN_DRIVER_H_
