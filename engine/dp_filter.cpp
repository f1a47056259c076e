// Don't-process filters.
#include "engine/dp_filter.h"

namespace trelmox {

void DpFilterLine(RunContext&, InputFile&, LineEntry&) {}

}  // namespace trelmox
