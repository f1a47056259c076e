// Don't-process filters: classify a line as Dp (not processed), part-Dp (a comment blanked) or
// ordinary under the Dp code in force, carrying comment state from line to line.
#ifndef TRELMOX_ENGINE_DP_FILTER_H_
#define TRELMOX_ENGINE_DP_FILTER_H_

#include "engine/run_context.h"

namespace trelmox {

// Runs the filter of the Dp code in force on one entry of the given input's table.
void DpFilterLine(RunContext& ctx, InputFile& input, LineEntry& entry);

}  // namespace trelmox

#endif  // TRELMOX_ENGINE_DP_FILTER_H_
