// Byte-identical pairs: two files of the same bytes give the same lines on both sides, so when no
// option looks at the lines themselves (no Dp filter, no Long listing, no compare columns) their
// windows need only be counted. One pass compares the files as cmp does and counts the new
// file's lines by the reader's rules; the windows are then counted off with the host calls of a
// read, so that the run looks the same from outside.
#ifndef TRELMOX_ENGINE_READER_IDENTICAL_H_
#define TRELMOX_ENGINE_READER_IDENTICAL_H_

#include "engine/pair_window.h"
#include "engine/run_context.h"
#include "engine/stage_host.h"

namespace trelmox {

// At the first window of a text pair: compares the two files when they may be counted off and
// notes the count when they hold the same bytes. Leaves both files at their start otherwise.
void CheckIdenticalPair(const RunConfig& config, InputFile& newInput, InputFile& oldInput);
// True when the pair's windows are counted off. At a later window it first looks whether either
// file has changed since it was counted (its size or last-write time); a pair that has is read
// as ever from there on, as a read pair sees a file change between its windows.
bool IsIdenticalPair(InputFile& newInput, InputFile& oldInput);
// The next window of an identical pair, as ReadWindow leaves it except that the entries hold no
// texts. REQUIRES: IsIdenticalPair(window.newInput, window.oldInput).
void CountWindow(const RunConfig& config, PairControl& pair, PairWindow window, StageHost host);

}  // namespace trelmox

#endif  // TRELMOX_ENGINE_READER_IDENTICAL_H_
