// The report step that the run driver calls after each window of a pair: it lists the window;
// once the driver has added a finished pair to the run totals, it writes the pair's totals and,
// after the last pair, the run's summary.
#ifndef TRELMOX_REPORT_REPORT_WINDOW_H_
#define TRELMOX_REPORT_REPORT_WINDOW_H_

#include "engine/options.h"
#include "engine/run_context.h"
#include "report/listing.h"
#include "report/report_output.h"

namespace trelmox {

// REQUIRES: the current window was read (and matched when it differs), or the pair is binary or
// accepted by its stamps. Leaves ListingPass on; the driver clears it.
void ReportWindow(const RunConfig& config, PairListing& records);

// REQUIRES: the pair is finished and its summary and the run totals hold it (FinishPair).
// Writes the pair's totals and, after the last pair, the grouped summary.
// Reads the run's tallies and totals in run; clears the matches carried from the pair.
void ReportPairEnd(const RunConfig& config, const CompareRun& run, const PairControl& pair,
                   const RunInputs& inputs, const PairSummaryList& summaries,
                   const OptionSnapshot& options, std::int32_t& carriedMatches, ReportOutput& out);

}  // namespace trelmox

#endif  // TRELMOX_REPORT_REPORT_WINDOW_H_
