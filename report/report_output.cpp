// Report output.
#include "report/report_output.h"

namespace trelmox {

void AppendListingLine(RunContext& ctx, std::string_view line) { ctx.MainReport.Add(line); }
void AppendReportLine(RunContext& ctx, std::string_view line) { ctx.MainReport.Add(line); }
void PairHeader(RunContext&) {}

}  // namespace trelmox
