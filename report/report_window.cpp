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
std::int32_t CountShortLines(const RunConfig& config, PairListing& ctx) {
  if (!config.Ccol) return 0;
  std::int32_t newShort = 0;
  for (int k = 1; k <= ctx.newInput.WinCount; ++k)
    if (ctx.newTable[k].DpLine) ++newShort;
  for (int k = 1; k <= ctx.oldInput.WinCount; ++k)
    if (ctx.oldTable[k].DpLine) ++ctx.pair.counts.OldDp;
  ctx.pair.counts.NewDp += newShort;
  return newShort;
}

void ReportTextWindow(const RunConfig& run, PairListing& ctx) {
  PairControl& pair = ctx.pair;
  if (!pair.Differs) {
    if (run.ListLong || run.DpActive) {
      FillIdenticalWindow(run, ctx);
      if (!run.ListChng && !run.ListOvsum && !ctx.out.HeaderArmed) PairHeader(run, ctx.out);
    } else {
      const std::int32_t matches = ctx.newInput.WinCount - CountShortLines(run, ctx);
      if (run.ListDelta && !pair.Finished) ctx.CarriedMatches += matches;
      pair.counts.Matches += matches;
    }
  }
  pair.counts.NewLines += ctx.newInput.WinCount;
  pair.counts.OldLines += ctx.oldInput.WinCount;
  if (pair.Differs || run.ListLong || run.DpActive) ListWindow(run, ctx);
  // Also after a last window that needed no listing, so that context held back from an earlier
  // window is still written.
  if (run.ListChng && pair.Finished &&
      pair.counts.Inserts + pair.counts.Deletes + pair.counts.Reformats > 0)
    ChngEndOfPair(run, ctx);
}

}  // namespace

void ReportWindow(const RunConfig& config, PairListing& records) {
  PairControl& pair = records.pair;
  pair.ListingPass = 1;
  if (!pair.Binary && !records.out.HeaderArmed && pair.Differs && !config.ListOvsum)
    PairHeader(config, records.out);
  if (pair.EqualStamps) {
    ListEqualStampFile(config, records);
  } else if (!pair.Binary) {
    ReportTextWindow(config, records);
  }
}

void ReportPairEnd(const RunConfig& config, const CompareRun& run, const PairControl& pair,
                   const RunInputs& inputs, const PairSummaryList& summaries,
                   const OptionSnapshot& options, std::int32_t& carriedMatches, ReportOutput& out) {
  // Matches carried past the pair's last block line are dropped: they must not join the first
  // block line of the next pair.
  carriedMatches = 0;
  if ((pair.Differs && !pair.Binary) || out.PairCount == 1)
    IndividualTotals(config, run, pair, options, out.PairCount, out);
  // A header armed for a pair that listed nothing is never due later: written before the next
  // pair's summary lines it would name the wrong files.
  out.HeaderPending = 0;
  if (out.PairIndex + 1 == out.PairCount) {
    const bool nothing =
        run.totals.NewLines + run.totals.OldLines + run.totals.NewBinSize + run.totals.OldBinSize ==
        0;
    if (out.PairCount > 1 || inputs.AllLikeNamedRun || nothing)
      GroupedSummary(config, run, inputs, summaries, options, out.PairCount, out);
  }
}

}  // namespace trelmox
