// The per-pair totals and statistics section and the grouped summary of a run, written from the
// counters through AppendReportLine.
#ifndef TRELMOX_REPORT_TOTALS_H_
#define TRELMOX_REPORT_TOTALS_H_

#include <string>
#include <string_view>
#include <vector>

#include "engine/options.h"
#include "engine/run_context.h"
#include "report/report_output.h"

namespace trelmox {

// The individual totals of the finished pair in hand. REQUIRES: the pair's counters are final.
// Drops a pair header not yet written; with Noss in a run of several pairs only an empty line
// is written.
// Reads the run's tallies in run (BinaryPairs), the pair's counts and flags in pair and the
// options as they stood at the run's start.
void IndividualTotals(const RunConfig& config, const CompareRun& run, const PairControl& pair,
                      const OptionSnapshot& options, std::int32_t pairCount, ReportOutput& out);
// The grouped summary after the last pair, from the run's tallies and totals in run, the pairs'
// summaries and the run's inputs. REQUIRES: every pair has been added to summaries and to the
// run totals.
void GroupedSummary(const RunConfig& config, const CompareRun& run, const RunInputs& inputs,
                    const PairSummaryList& summaries, const OptionSnapshot& options,
                    std::int32_t pairCount, ReportOutput& out);
// The names of side that the run did not pair with a name of otherSide (the two directory
// lists of a like-named run), in side's order, as the unpaired list of the grouped summary
// takes them.
std::vector<std::string> UnpairedNames(const std::vector<std::string>& side,
                                       const std::vector<std::string>& otherSide);
// A name longer than width becomes its first 10 characters, "..", and its last 4 (16 in all,
// whatever the width); a name within the width is given whole.
std::string ShortenName(const std::string& name, int width);

}  // namespace trelmox

#endif  // TRELMOX_REPORT_TOTALS_H_
