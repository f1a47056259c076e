// The two ways a line reaches the report lists, and the lazily written pair header.
#ifndef TRELMOX_REPORT_REPORT_OUTPUT_H_
#define TRELMOX_REPORT_REPORT_OUTPUT_H_

#include <string>
#include <string_view>

#include "engine/run_context.h"

namespace trelmox {

// One listing line whose first four characters are its change-flag column.
void AppendListingLine(RunContext& ctx, std::string_view line);
// One header, totals or summary line.
void AppendReportLine(RunContext& ctx, std::string_view line);
// Arms the pair header on its first call for a pair and writes it on the next.
void PairHeader(RunContext& ctx);

}  // namespace trelmox

#endif  // TRELMOX_REPORT_REPORT_OUTPUT_H_
