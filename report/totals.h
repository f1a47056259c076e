// The per-pair totals and the grouped summary of a run.
#ifndef TRELMOX_REPORT_TOTALS_H_
#define TRELMOX_REPORT_TOTALS_H_

#include <string>
#include <string_view>

#include "engine/run_context.h"

namespace trelmox {

void IndividualTotals(RunContext& ctx);
void GroupedSummary(RunContext& ctx);
// Fits a file name into width characters.
std::string ShortenName(const std::string& name, int width);

}  // namespace trelmox

#endif  // TRELMOX_REPORT_TOTALS_H_
