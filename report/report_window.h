// The report step that the run driver calls after each window of a pair: it lists the window;
// once the driver has added a finished pair to the run totals, it writes the pair's totals and,
// after the last pair, the run's summary.
#ifndef TRELMOX_REPORT_REPORT_WINDOW_H_
#define TRELMOX_REPORT_REPORT_WINDOW_H_

#include "engine/run_context.h"

namespace trelmox {

// REQUIRES: the current window was read (and matched when it differs), or the pair is binary or
// accepted by its stamps. Leaves ListingPass on; the driver clears it.
void ReportWindow(RunContext& ctx);

// REQUIRES: the pair is finished and its summary and the run totals hold it (FinishPair).
// Writes the pair's totals and, after the last pair, the grouped summary.
void ReportPairEnd(RunContext& ctx);

}  // namespace trelmox

#endif  // TRELMOX_REPORT_REPORT_WINDOW_H_
