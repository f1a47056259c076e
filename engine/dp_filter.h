// Don't-process filters: classify a line as Dp (not processed), part-Dp (a comment blanked) or
// ordinary under the Dp code in force, carrying comment state from line to line.
#ifndef TRELMOX_ENGINE_DP_FILTER_H_
#define TRELMOX_ENGINE_DP_FILTER_H_

#include "engine/run_context.h"

namespace trelmox {

// Classifies and blanks entry k (1-based window line) of the input's table. In the compare pass
// (ListingPass off) it records the carry state that line k starts with; in the listing pass it
// starts from that recorded state, so both passes see the same comment boundaries.
void DpFilterLine(RunContext& ctx, InputFile& input, LineEntry& entry, int k);

// Sets the input's carry switches to the state recorded as line k of the window started, k up to
// WinCount + 1 (the state after the last kept line). The driver calls it with WinCount + 1 after
// each window's report step, so the next window starts where the kept lines ended.
void DpRestoreCarry(RunContext& ctx, InputFile& input, int k);

}  // namespace trelmox

#endif  // TRELMOX_ENGINE_DP_FILTER_H_
