// The reader's line splitting and line preparation as pieces that need no run context, so that
// the line feed runs them on its own threads; for the reader's and the feed's files only.
#ifndef TRELMOX_ENGINE_READER_SPLIT_H_
#define TRELMOX_ENGINE_READER_SPLIT_H_

#include <cstdint>

#include "engine/dp_state.h"
#include "engine/run_context.h"

namespace trelmox {

// Room a line copy gets beyond its length: blank squeezing may write two bytes past the text.
inline constexpr int kTextSpare = 4;

// Splits the next line of the input out of its ReadBuf (refilled from its Handle) into line, which
// has room for kLineLimit bytes: sets LineLen, LongestLine, LineSplit, EofCharSeen and Eof as
// the rules of reading a line say; keepTabs keeps TABs, ieof reads on over the end-of-text mark.
// Nothing of the reader's bookkeeping (kept lines, line starts) is touched.
void SplitNextLine(InputFile& input, char* line, bool keepTabs, bool ieof);
// The file offset of the input's next unread byte.
std::int64_t NextLineOffset(const InputFile& input);

// PrepareWindow's work on one line without compare columns, in two steps: the Dp filter, whose
// comment state runs from line to line, so that the lines of a file take it in their order, and
// the rest (case folding, blank squeezing, the key), which a line takes on its own.
// FilterFedLine: entry.Len is the line's length, line the line as read with kTextSpare zero bytes
// after it, room Len + kTextSpare bytes for its compare text. Sets entry.Text to room and, under a
// Dp code, DpLine and PartDp from the carry state carry, which it leaves as the state after the
// line. REQUIRES: the run's Dp code runs ahead (DpRuleRunsAhead), no Ccol.
void FilterFedLine(const RunConfig& run, DpCarry& carry, LineEntry& entry, const char* line,
                   char* room);
// FinishFedLine, on the entry FilterFedLine left: CmpLen and Key (nothing for a Dp line).
void FinishFedLine(const RunConfig& run, LineEntry& entry, const char* line);

}  // namespace trelmox

#endif  // TRELMOX_ENGINE_READER_SPLIT_H_
