// Line matching.
#include "engine/matcher.h"

namespace trelmox {

void MatchWindow(RunContext&) {}
int NextNewLine(const RunContext&, int k) { return k + 1; }
int NextOldLine(const RunContext&, int k) { return k + 1; }
int PrevNewLine(const RunContext&, int k) { return k - 1; }
int PrevOldLine(const RunContext&, int k) { return k - 1; }

}  // namespace trelmox
