// The compare listing of a window in its four forms (Chng, Delta, Long, Ovsum): the listing pass
// re-reads the window, tells equal matched pairs from reformatted ones, counts every line into
// the pair's counters and writes the listing lines; plus the passes for identical windows and
// for pairs accepted by their stamps.
#ifndef TRELMOX_REPORT_LISTING_H_
#define TRELMOX_REPORT_LISTING_H_

#include <string_view>

#include "engine/run_context.h"

namespace trelmox {

// The listing pass of the current window. REQUIRES: the window was read and matched (or filled
// by FillIdenticalWindow) and ListingPass is on.
void ListWindow(RunContext& ctx);
// Pairs line k with line k of a window whose two inputs hold identical bytes, replacing whatever
// the matcher left, so that ListWindow lists it as matched lines.
void FillIdenticalWindow(RunContext& ctx);
// Counts (and for Long lists) the new file of a pair accepted by its stamps; the old file is
// never read, its counts are copied from the new side.
void ListEqualStampFile(RunContext& ctx);

// The Chng context rule: holds unchanged lines back so that only six before and six after a
// change are written; other listing types pass the line straight on.
void ContextFilter(RunContext& ctx, std::string_view line);
// The line that stands for the unchanged lines the context rule left out.
void NotShownLine(RunContext& ctx);
// The counts of one Delta block (matches, inserts, deletes, reformats).
void DeltaBlockLine(RunContext& ctx, int matches, int inserts, int deletes, int reformats);
// The Chng listing's end of a pair: the held trailing context, or the not-shown line.
void ChngEndOfPair(RunContext& ctx);

// The line emitters; k is the line's position in its run, counted from 0. New index i and old
// index j are window line indexes.
void ListInsertedLine(RunContext& ctx, int i, int k);
void ListDeletedLine(RunContext& ctx, int j, int k);
void ListReformatPair(RunContext& ctx, int i, int j, int k);
void ListDpLine(RunContext& ctx, int i);

}  // namespace trelmox

#endif  // TRELMOX_REPORT_LISTING_H_
