// Don't-process filters.
#include "engine/dp_filter.h"

namespace trelmox {

void DpFilterLine(RunContext&, InputFile&, LineEntry&, int) {}
void DpRestoreCarry(RunContext&, InputFile&, int) {}

}  // namespace trelmox
