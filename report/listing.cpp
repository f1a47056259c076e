// The compare listing.
#include "report/listing.h"

namespace trelmox {

void ListWindow(RunContext&) {}
void FillIdenticalWindow(RunContext&) {}
void ListEqualStampFile(RunContext&) {}

}  // namespace trelmox
