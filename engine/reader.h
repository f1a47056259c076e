// Input reader: turns the two files of a text pair into the two line tables of a window, and
// prepares a window's lines (filter, case folding, blank squeezing, keys) for matching.
#ifndef TRELMOX_ENGINE_READER_H_
#define TRELMOX_ENGINE_READER_H_

#include <memory>

#include "engine/pair_window.h"
#include "engine/run_context.h"
#include "engine/stage_host.h"

namespace trelmox {

struct DpPass;    // engine/dp_filter.h
struct FeedPlan;  // engine/line_feed.h

// Reads the next window of both inputs into the two line tables, or counts it off for a pair of
// identical files. From the pair's second window on, when the plan allows, the lines come from
// a line feed started into feed (kept for the pair's later windows and its listing); a fed window
// of a pair that differed before it, without a Dp code, is left prepared as PrepareWindow leaves
// it. Writes the pair's Differs, Finished and window counts; the progress and Halt polls go to
// the host.
void ReadWindow(const RunConfig& config, const FeedPlan& plan, PairControl& pair, PairWindow window,
                std::unique_ptr<LineFeed, LineFeedRelease>& feed, StageHost host);
// Closes a window of newLines and oldLines lines: the counts, the end sentinels, and Differs and
// Finished as the lines read leave them.
void EndWindow(PairControl& pair, PairWindow window, int newLines, int oldLines);
// The reading progress at new line j of a window: busy pictures, status text, pending events.
void ShowReadProgress(StageHost host, int j);
// Reads the next line of one input into its LineBuf/LineLen, or sets its Eof. The pass
// (pair.ListingPass) decides whether TABs are kept under Xtab and the window's kept lines are
// given again; the host hears of a file that cannot be positioned.
void ReadLine(const RunConfig& config, const PairControl& pair, Host& host, InputFile& input);
// While the listing pass is given the window's lines again as the compare pass read them and
// they lie in the line table's room, gives the next one as a view of that room (valid until the
// table is cleared) instead of a copy in LineBuf, and true; false when ReadLine must give it.
// The caller may change the view's bytes: the table's lines are given back once only. Inline:
// the listing pass asks it for every line.
inline bool TakeKeptLine(InputFile& input, char** text, int* len) {
  ReaderState& state = input.reader;
  if (input.OpenError || !state.replaying || !state.keptInTable ||
      state.replayNext >= state.keptCount)
    return false;
  const KeptLine& kept = state.keptLines[static_cast<std::size_t>(state.replayNext)];
  ++state.replayNext;
  ++state.linesSinceRewind;
  input.LineLen = kept.len;
  *text = kept.text;
  *len = kept.len;
  return true;
}
// Lines 1 to this of the window are kept in the table as read; their compare texts get room
// of their own.
int KeptInTableCount(const InputFile& input);
// Lines 1 to this of the prepared window have compare texts whose room ends after the squeezed
// text, shorter than the line: a pass that reads such a line again takes room of its own for it.
int ShortRoomCount(const InputFile& input);
// Positions both inputs so that their next line is line WinStart + 1 of the file.
void RewindInputs(const RunConfig& config, const PairControl& pair, Host& host, InputFile& newInput,
                  InputFile& oldInput);
// Replaces the start of entry k's text with the input's compare columns under ranges; a line
// too short for them is counted once into shortLines (the side's PairControl count).
void ExtractColumns(const ColumnRanges& ranges, std::int32_t& shortLines, InputFile& input,
                    LineTable& table, int k);
// Dp filter, case folding, blank squeezing and keys for every line of both windows, or the
// prepared lines of the feed when there is one; the Dp carries go to dp.
void PrepareWindow(const RunConfig& config, const DpPass& pass, DpState& dp, PairWindow window,
                   LineFeed* feed, Host& host);
// Moves the non-blanks of the first n characters to the front; gives the compare length.
int SqueezeBlanks(char* text, int n);
// The same from one text into room of n + 2 bytes elsewhere (or the same text).
int SqueezeBlanks(const char* from, int n, char* to);
// Folds A..Z to a..z in the first n characters.
void FoldCase(char* text, int n);
// True when the n bytes are pairwise equal.
bool SameBytes(const char* a, const char* b, int n);

}  // namespace trelmox

#endif  // TRELMOX_ENGINE_READER_H_
