// One pair of a run from set-up to release, as the serial loop and the parallel run both take
// it; internal to run/.
#ifndef TRELMOX_RUN_PAIR_STEP_H_
#define TRELMOX_RUN_PAIR_STEP_H_

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/run_context.h"
#include "run/driver.h"

namespace trelmox {

// What the driver knows of the pair in hand beyond the shared records.
struct PairState {
  bool setUp = false;  // the set-up mark: buffers and files are to be released
  std::int64_t newSize = 0;
  std::int64_t oldSize = 0;
};

// The read and line buffers of both sides (kept in the run context from run to run).
using BufferPool = ReadBufferPool;

// Sets up, compares and reports pair ctx.PairIndex, then releases it. False when the run stops
// at this pair (a set-up failure or Halt).
bool RunPair(RunContext& ctx, PairState& state, BufferPool& pool);
// Gives back the pair's buffers and closes its files; nothing when it was not set up.
void ReleasePair(RunContext& ctx, PairState& state, BufferPool& pool);

// The loop over a run's pairs: each pair run by RunPair in pair order, or its outcome taken in
// from elsewhere, until the run stops.
using PairLoop = std::function<void(RunContext&, PairState&, BufferPool&)>;
// RunCompare with the loop over the pairs given: the run's set-up, its fault handling and its
// end message around it.
RunResult RunCompare(RunContext& ctx, const PairLoop& loop);

}  // namespace trelmox

#endif  // TRELMOX_RUN_PAIR_STEP_H_
