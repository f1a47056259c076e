// The report step.
#include "report/report_window.h"

#include "report/listing.h"
#include "report/report_output.h"
#include "report/totals.h"

namespace trelmox {
namespace {

// The short lines of a window whose two sides hold the same bytes, counted as the listing pass
// counts them under Long: each a Dp line of its side, no match, so that no counter depends on
// the listing type. Gives the new side's count.
std::int32_t CountShortLines(RunContext& ctx) {
  if (!ctx.run.Ccol) return 0;
  std::int32_t newShort = 0;
  for (int k = 1; k <= ctx.newInput.WinCount; ++k)
    if (ctx.newTable[k].DpLine) ++newShort;
  for (int k = 1; k <= ctx.oldInput.WinCount; ++k)
    if (ctx.oldTable[k].DpLine) ++ctx.pair.counts.OldDp;
  ctx.pair.counts.NewDp += newShort;
  return newShort;
}

void ReportTextWindow(RunContext& ctx) {
  CompareRun& run = ctx.run;
  PairControl& pair = ctx.pair;
  if (!pair.Differs) {
    if (run.ListLong || run.DpActive) {
      FillIdenticalWindow(ctx);
      if (!run.ListChng && !run.ListOvsum && !run.HeaderArmed) PairHeader(ctx);
    } else {
      const std::int32_t matches = ctx.newInput.WinCount - CountShortLines(ctx);
      if (run.ListDelta && !pair.Finished) run.CarriedMatches += matches;
      pair.counts.Matches += matches;
    }
  }
  pair.counts.NewLines += ctx.newInput.WinCount;
  pair.counts.OldLines += ctx.oldInput.WinCount;
  if (pair.Differs || run.ListLong || run.DpActive) ListWindow(ctx);
  // Also after a last window that needed no listing, so that context held back from an earlier
  // window is still written.
  if (run.ListChng && pair.Finished &&
      pair.counts.Inserts + pair.counts.Deletes + pair.counts.Reformats > 0)
    ChngEndOfPair(ctx);
}

}  // namespace

void ReportWindow(RunContext& ctx) {
  CompareRun& run = ctx.run;
  PairControl& pair = ctx.pair;
  pair.ListingPass = 1;
  if (!pair.Binary && !run.HeaderArmed && pair.Differs && !run.ListOvsum) PairHeader(ctx);
  if (pair.EqualStamps) {
    ListEqualStampFile(ctx);
  } else if (!pair.Binary) {
    ReportTextWindow(ctx);
  }
}

void ReportPairEnd(RunContext& ctx) {
  CompareRun& run = ctx.run;
  PairControl& pair = ctx.pair;
  // Matches carried past the pair's last block line are dropped: they must not join the first
  // block line of the next pair.
  run.CarriedMatches = 0;
  if ((pair.Differs && !pair.Binary) || ctx.PairCount == 1) IndividualTotals(ctx);
  // A header armed for a pair that listed nothing is never due later: written before the next
  // pair's summary lines it would name the wrong files.
  run.HeaderPending = 0;
  if (ctx.PairIndex + 1 == ctx.PairCount) {
    const bool nothing =
        run.totals.NewLines + run.totals.OldLines + run.totals.NewBinSize + run.totals.OldBinSize ==
        0;
    if (ctx.PairCount > 1 || ctx.inputs.AllLikeNamedRun || nothing) GroupedSummary(ctx);
  }
}

}  // namespace trelmox
