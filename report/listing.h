// The compare listing of a window in its four forms (Chng, Delta, Long, Ovsum).
#ifndef TRELMOX_REPORT_LISTING_H_
#define TRELMOX_REPORT_LISTING_H_

#include "engine/run_context.h"

namespace trelmox {

void ListWindow(RunContext& ctx);
void FillIdenticalWindow(RunContext& ctx);
void ListEqualStampFile(RunContext& ctx);

}  // namespace trelmox

#endif  // TRELMOX_REPORT_LISTING_H_
