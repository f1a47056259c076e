// Don't-process filters: classify a line as Dp (not processed), part-Dp (a comment blanked) or
// ordinary under the Dp code in force, carrying comment state from line to line. PrepareWindow
// runs them in the compare pass; the listing pass runs them again to show or hide the comments.
#ifndef TRELMOX_ENGINE_DP_FILTER_H_
#define TRELMOX_ENGINE_DP_FILTER_H_

#include "engine/run_context.h"

namespace trelmox {

class Host;

// The pass a line is filtered in, and what that pass lends the filter.
struct DpPass {
  bool listingPass = false;    // the listing pass; else the compare pass, which records carries
  std::int32_t pairIndex = 0;  // the pair whose windows the records belong to
  Host* host = nullptr;        // asked for the Dudc tag at each line; needed under Dudc only
  // kLineLimit bytes where the listing pass with Xdpl off keeps a line's text to give it back.
  char* saveLine = nullptr;
};

// Classifies and blanks entry k (1-based window line) of the input's table.
// Compare pass (ListingPass off): records the carry state that line k starts with and the state
// after it, then sets DpLine/PartDp and blanks the comment text. With Ccol on only the first
// ColLen characters (the compare columns) are examined and blanked.
// Listing pass (ListingPass on): when the compare pass of this window recorded line k, starts
// from the state line k started with there and leaves DpLine/PartDp as the compare pass set
// them; the text is blanked, or given back as it was when Xdpl is off (a comment to the end of
// a matched part-Dp line stays blanked, so the listing compares the pair without it). The whole Len
// characters are examined: the listing holds the line as read. A line the compare pass did not
// see (equal-stamped files) is filtered from the input's current carry state and classified.
// The carry states go to and come from record, the input's side of the pair's Dp state.
void DpFilterLine(const RunConfig& config, const DpPass& pass, InputFile& input,
                  DpSideRecord& record, LineEntry& entry, int k);

// Sets the input's carry switches to the state recorded as line k of the window started, k up to
// WinCount + 1 (the state after the last kept line), and forgets the window's records. Without a
// record for k the switches stay as they are. The driver calls it with WinCount + 1 after each
// window's report step, so the next window starts where the kept lines ended.
void DpRestoreCarry(std::int32_t pairIndex, InputFile& input, DpSideRecord& record, int k);

// Blanks text[s..len) and classifies the entry: Dp when s is 1 or nothing but blanks is left,
// else part-Dp. In the listing pass with Xdpl off the text is given back afterwards, except for
// a line that is already a matched part-Dp line.
void BlankToEnd(const RunConfig& config, const DpPass& pass, LineEntry& entry, char* text, int s,
                int len);

// Blanks text[s..e) and marks the entry Dp (s is 1 or nothing but blanks is left) or part-Dp,
// leaving the other mark as it was. In the listing pass with Xdpl off the text is always given
// back: a comment inside the line takes part in the listing's equality test of a matched pair.
void BlankRange(const RunConfig& config, const DpPass& pass, LineEntry& entry, char* text, int s,
                int len, int e);

// Whether the run's Dp code can classify lines away from the run's thread, ahead of their window:
// every rule but Dudc, which asks the host for its tag at each line.
bool DpRuleRunsAhead(const RunConfig& config);

// The compare pass's classification of one line as DpFilterLine makes it (without compare
// columns), from the carry state carry, which it leaves as the state after the line. Touches
// nothing but its arguments, so it can run on another thread. REQUIRES: DpRuleRunsAhead(config).
void DpFilterAhead(const RunConfig& config, DpCarry& carry, LineEntry& entry);

// What DpFilterLine records for entry k in the compare pass, for a line classified ahead from
// the carry state before and leaving after; the input's carry switches become after.
void DpRecordLine(std::int32_t pairIndex, InputFile& input, DpSideRecord& record, int k,
                  const DpCarry& before, const DpCarry& after);

}  // namespace trelmox

#endif  // TRELMOX_ENGINE_DP_FILTER_H_
