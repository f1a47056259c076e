// The report step.
#include "report/report_window.h"

#include "run/driver.h"

namespace trelmox {

void ReportWindow(RunContext& ctx) {
  ctx.pair.ListingPass = 1;
  if (ctx.pair.Finished) FinishPair(ctx);
}

}  // namespace trelmox
