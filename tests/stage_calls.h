// The stages called with the records of a whole run context, as the run driver hands them over,
// for tests that set a context up and drive one stage at a time.
#ifndef TRELMOX_TESTS_STAGE_CALLS_H_
#define TRELMOX_TESTS_STAGE_CALLS_H_

#include "engine/dp_filter.h"
#include "engine/line_feed.h"
#include "engine/pair_window.h"
#include "engine/reader.h"
#include "engine/run_context.h"
#include "engine/stage_host.h"

namespace trelmox {

inline FeedPlan FeedPlanOf(const RunContext& ctx) {
  return {ctx.env, ctx.jobs, ctx.feedMinBytes, ctx.tap != nullptr};
}

inline DpPass DpPassOf(RunContext& ctx) {
  return {ctx.pair.ListingPass != 0, ctx.PairIndex, &ctx.host, ctx.SaveLine.data()};
}

inline void ReadWindowOf(RunContext& ctx) {
  ReadWindow(ctx.run, FeedPlanOf(ctx), ctx.pair, WindowOf(ctx), ctx.feed, StageHost(ctx));
}

inline void PrepareWindowOf(RunContext& ctx) {
  PrepareWindow(ctx.run, DpPassOf(ctx), ctx.dp, WindowOf(ctx), ctx.feed.get(), ctx.host);
}

}  // namespace trelmox

#endif  // TRELMOX_TESTS_STAGE_CALLS_H_
