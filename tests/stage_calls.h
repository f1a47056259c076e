// The stages called with the records of a whole run context, as the run driver hands them over,
// for tests that set a context up and drive one stage at a time.
#ifndef TRELMOX_TESTS_STAGE_CALLS_H_
#define TRELMOX_TESTS_STAGE_CALLS_H_

#include <optional>

#include "engine/dp_filter.h"
#include "engine/line_feed.h"
#include "engine/pair_window.h"
#include "engine/reader.h"
#include "engine/run_context.h"
#include "engine/stage_host.h"
#include "report/listing.h"
#include "report/report_output.h"
#include "tests/edit_config.h"

namespace trelmox {

inline FeedPlan FeedPlanOf(const RunContext& ctx) {
  return {ctx.env, ctx.jobs, ctx.feedMinBytes, ctx.tap != nullptr, ctx.keepCutTails};
}

inline DpPass DpPassOf(RunContext& ctx) {
  return {ctx.pair.ListingPass != 0, ctx.PairIndex, &ctx.host, ctx.SaveLine.data()};
}

inline void ReadWindowOf(RunContext& ctx) {
  ReadWindow(*ctx.config, FeedPlanOf(ctx), ctx.pair, WindowOf(ctx), ctx.feed, StageHost(ctx));
}

inline void PrepareWindowOf(RunContext& ctx) {
  PrepareWindow(*ctx.config, DpPassOf(ctx), ctx.dp, WindowOf(ctx), ctx.feed.get(), ctx.host);
}

// A context's report output and listing records, made afresh at each call as the run driver
// makes them for a report step, so that a test may change the context between two calls.
class ReportRecords {
 public:
  explicit ReportRecords(RunContext& ctx) : ctx_(ctx) {}
  ReportOutput& Out() { return out_.emplace(ReportOutputOf(ctx_)); }
  PairListing& Listing() {
    listingOut_.emplace(ReportOutputOf(ctx_));
    return listing_.emplace(PairListingOf(ctx_, *listingOut_));
  }

 private:
  RunContext& ctx_;
  std::optional<ReportOutput> out_, listingOut_;
  std::optional<PairListing> listing_;
};

}  // namespace trelmox

#endif  // TRELMOX_TESTS_STAGE_CALLS_H_
