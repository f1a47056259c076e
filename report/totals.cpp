// Totals and summaries.
#include "report/totals.h"

namespace trelmox {

void IndividualTotals(RunContext&) {}
void GroupedSummary(RunContext&) {}
std::string ShortenName(const std::string& name, int) { return name; }

}  // namespace trelmox
