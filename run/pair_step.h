// One pair of a run from set-up to release, as the serial loop and the parallel run both take
// it; internal to run/.
#ifndef TRELMOX_RUN_PAIR_STEP_H_
#define TRELMOX_RUN_PAIR_STEP_H_

#include <cstdint>
#include <memory>

#include "engine/run_context.h"

namespace trelmox {

// What the driver knows of the pair in hand beyond the shared records.
struct PairState {
  bool setUp = false;  // the set-up mark: buffers and files are to be released
  std::int64_t newSize = 0;
  std::int64_t oldSize = 0;
};

// The read and line buffers of both sides, made once a run and lent to each pair: a directory
// run of small files would otherwise spend most of its time getting and clearing fresh megabytes.
struct BufferPool {
  std::unique_ptr<char[]> readBuf[2];
  std::unique_ptr<char[]> lineBuf[2];
};

// Sets up, compares and reports pair ctx.PairIndex, then releases it. False when the run stops
// at this pair (a set-up failure or Halt).
bool RunPair(RunContext& ctx, PairState& state, BufferPool& pool);
// Gives back the pair's buffers and closes its files; nothing when it was not set up.
void ReleasePair(RunContext& ctx, PairState& state, BufferPool& pool);

// Run totals are 32-bit like the pair counters; a run over very large files pins them at the
// limit instead of wrapping to a negative total.
void AddSaturating(std::int32_t& total, std::int32_t value);

}  // namespace trelmox

#endif  // TRELMOX_RUN_PAIR_STEP_H_
