// The compare listing of a window in its four forms (Chng, Delta, Long, Ovsum): the listing pass
// re-reads the window, tells equal matched pairs from reformatted ones, counts every line into
// the pair's counters and writes the listing lines; plus the passes for identical windows and
// for pairs accepted by their stamps.
#ifndef TRELMOX_REPORT_LISTING_H_
#define TRELMOX_REPORT_LISTING_H_

#include <string_view>

#include "engine/run_context.h"
#include "report/report_output.h"

namespace trelmox {

// The records the listing of a pair's window reads and writes, each where the run keeps it.
struct PairListing {
  PairControl& pair;  // the pass, the pair's counts and the Chng rule's state
  InputFile& newInput;
  InputFile& oldInput;
  LineTable& newTable;
  LineTable& oldTable;
  DpState& dp;                   // the carries the listing filters its lines from again
  ListingState& listing;         // the Chng context held back
  std::int32_t& CarriedMatches;  // Delta matches carried on to the next block line
  char* SaveLine;  // kLineLimit bytes in which the Dp filter keeps a text to give back
  ReportOutput& out;
};

// The listing records of the pair in hand of a run context, writing to out.
PairListing PairListingOf(RunContext& ctx, ReportOutput& out);

// The listing pass of the current window. REQUIRES: the window was read and matched (or filled
// by FillIdenticalWindow) and ListingPass is on.
void ListWindow(const RunConfig& config, PairListing& records);
// Pairs line k with line k of a window whose two inputs hold identical bytes, replacing whatever
// the matcher left, so that ListWindow lists it as matched lines.
void FillIdenticalWindow(const RunConfig& config, PairListing& records);
// Counts (and for Long lists) the new file of a pair accepted by its stamps; the old file is
// never read, its counts are copied from the new side.
void ListEqualStampFile(const RunConfig& config, PairListing& records);

// The Chng context rule: holds unchanged lines back so that only six before and six after a
// change are written; other listing types pass the line straight on.
void ContextFilter(const RunConfig& config, PairListing& records, std::string_view line);
// The line that stands for the unchanged lines the context rule left out.
void NotShownLine(const RunConfig& config, PairListing& records);
// The counts of one Delta block (matches, inserts, deletes, reformats).
void DeltaBlockLine(const RunConfig& config, PairListing& records, int matches, int inserts,
                    int deletes, int reformats);
// The Chng listing's end of a pair: the held trailing context, or the not-shown line.
void ChngEndOfPair(const RunConfig& config, PairListing& records);

// The line emitters; k is the line's position in its run, counted from 0. New index i and old
// index j are window line indexes.
void ListInsertedLine(const RunConfig& config, PairListing& records, int i, int k);
void ListDeletedLine(const RunConfig& config, PairListing& records, int j, int k);
void ListReformatPair(const RunConfig& config, PairListing& records, int i, int j, int k);
void ListDpLine(const RunConfig& config, PairListing& records, int i);

}  // namespace trelmox

#endif  // TRELMOX_REPORT_LISTING_H_
