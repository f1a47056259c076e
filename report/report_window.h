// The report step that the run driver calls after each window of a pair.
#ifndef TRELMOX_REPORT_REPORT_WINDOW_H_
#define TRELMOX_REPORT_REPORT_WINDOW_H_

#include "engine/run_context.h"

namespace trelmox {

void ReportWindow(RunContext& ctx);

}  // namespace trelmox

#endif  // TRELMOX_REPORT_REPORT_WINDOW_H_
