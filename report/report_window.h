// The report step that the run driver calls after each window of a pair: it lists the window,
// and when the pair is finished writes its totals and, after the last pair, the run's summary.
#ifndef TRELMOX_REPORT_REPORT_WINDOW_H_
#define TRELMOX_REPORT_REPORT_WINDOW_H_

#include "engine/run_context.h"

namespace trelmox {

// REQUIRES: the current window was read (and matched when it differs), or the pair is binary or
// accepted by its stamps. Leaves ListingPass on; the driver clears it.
void ReportWindow(RunContext& ctx);

}  // namespace trelmox

#endif  // TRELMOX_REPORT_REPORT_WINDOW_H_
