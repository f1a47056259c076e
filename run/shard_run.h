// Shards of a directory run: one part of the pair list compared on its own (on any machine that
// sees the same paths), and the parts taken back into one run whose report, totals, summary and
// outputs are those the whole run writes on one machine.
#ifndef TRELMOX_RUN_SHARD_RUN_H_
#define TRELMOX_RUN_SHARD_RUN_H_

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/run_context.h"
#include "run/detached_pair.h"
#include "run/driver.h"

namespace trelmox {

class JsonReport;
class UnifiedDiffWriter;

// A contiguous run of pairs of the pair list.
struct PairRange {
  std::int32_t first = 0, count = 0;
};

// Part `part` (0-based) of `parts`: the pairs from part * pairCount / parts up to (part + 1) *
// pairCount / parts, rounded down, so that parts differ by one pair at most and the cut depends
// on nothing but the number of pairs. REQUIRES: 0 <= part < parts.
PairRange ShardPairRange(std::int32_t pairCount, std::int32_t part, std::int32_t parts);

// What a pair's report lines depend on of the run before it (see PairStart).
using ShardAssumption = PairStart;

// One pair as a shard compared it, from the state it assumed.
struct ShardPairOutcome {
  std::int32_t index = 0;
  ShardAssumption assumed;
  // The pair's part of the run totals (BinaryPairs counts the pair alone) and the switches the
  // pair leaves for the next one (HeaderArmed, HeaderPending, ReportSuspended, CarriedMatches).
  CompareRun run{};
  PairSummary summary{};
  Switch binary = 0, equalStamps = 0, differs = 0, finished = 0;
  std::vector<std::string> mainLines, oldLines;  // the pair's own report lines
  // The lines of a changed text pair had the earlier pairs been binary or not the other way
  // (only the totals differ): the first mainKeep and oldKeep of its lines, then these. -1: none.
  struct OtherTotals {
    std::int32_t mainKeep = -1, oldKeep = -1;
    std::vector<std::string> mainLines, oldLines;
  } otherTotals;
  std::string json;                     // its object of the JSON report, or empty
  std::vector<std::string> patchLines;  // its part of the unified diff
  bool patchDifferences = false, patchFailed = false;
};

// What the shard writes beside the report lines.
struct ShardOutputs {
  bool patch = false;  // the unified diff
  int patchContext = 3;
};

// Compares the pairs of range on `jobs` threads, each from the state the run most likely has
// there (the report not empty, no binary pair before the range; within the range, the pairs
// before it as compared), into *outcomes in pair order. The run's first and last pairs are left
// to the merge, which compares them itself, and so is a pair that needs a question answered or
// that stopped on a fault. REQUIRES: ctx holds the run's inputs and options as RunCompare takes
// them; the pairs' paths are readable here. Gives false when halt was set (outcomes then
// incomplete).
bool CompareShard(RunContext& ctx, PairRange range, int jobs, const ShardOutputs& outputs,
                  const std::atomic<bool>& halt, std::vector<ShardPairOutcome>* outcomes);

// The outcomes of the shards in pair order, as the merge asks for them.
class ShardOutcomeSource {
 public:
  virtual ~ShardOutcomeSource() = default;
  // The outcome of pair index if a shard holds one, else null. Called for every index in order;
  // the outcome stays valid until the next call. Throws when a shard can no longer be read.
  virtual const ShardPairOutcome* Outcome(std::int32_t index) = 0;
};

// Runs the whole run of ctx.inputs as RunCompare does, taking in each pair's outcome from
// source where the state it assumed is the run's, and comparing the pair here otherwise (and
// the first and last pairs always). json and patch, when given, are among ctx.observers and
// take the shards' parts of their outputs for the pairs taken in.
RunResult MergeShardRun(RunContext& ctx, ShardOutcomeSource& source, JsonReport* json,
                        UnifiedDiffWriter* patch);

}  // namespace trelmox

#endif  // TRELMOX_RUN_SHARD_RUN_H_
