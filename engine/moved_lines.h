// Moved lines: after matching, finds runs of equal lines that moved and flags them.
#ifndef TRELMOX_ENGINE_MOVED_LINES_H_
#define TRELMOX_ENGINE_MOVED_LINES_H_

#include "engine/run_context.h"

namespace trelmox {

void FindMovedLines(RunContext& ctx);

}  // namespace trelmox

#endif  // TRELMOX_ENGINE_MOVED_LINES_H_
