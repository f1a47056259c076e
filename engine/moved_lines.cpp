// Moved lines.
#include "engine/moved_lines.h"

namespace trelmox {

void FindMovedLines(RunContext&) {}

}  // namespace trelmox
