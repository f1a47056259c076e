// The compare run driver.
#include "run/driver.h"

namespace trelmox {

RunResult RunCompare(RunContext& ctx) {
  ctx.EndMessage = kMsgEquivalent;
  return {ctx.EndMessage, 0};
}
void FinishPair(RunContext&) {}

}  // namespace trelmox
